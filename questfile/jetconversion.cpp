// Converting a Jet quest into our own format: the rooms read with readTable() written into a
// new SQLite file that then takes the quest's name, the original kept beside it.
#include "jetfile.h"

#include "newname.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "temporaryquestfile.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace virn::jetfile {

namespace {

using newname::displayName;
using newname::ioReason;

// The column of the table that holds each field of a room after `ID`, in the table's order.
std::vector<qsizetype> roomColumns(const Table& table, const QString& name)
{
    std::vector<qsizetype> source;
    for (const QString& field : questtable::fieldNames().mid(1)) {
        qsizetype column = -1;
        for (qsizetype i = 0; i < table.columns.size() && column < 0; ++i) {
            if (table.columns[i].compare(field, Qt::CaseInsensitive) == 0)
                column = i;
        }
        if (column < 0)
            throw err::writeFailed(name,
                                   QStringLiteral("в таблице «virn» нет поля «%1».").arg(field));
        source.push_back(column);
    }
    return source;
}

// Writes the rooms of the quest table in scan order, so that IDs 1..N keep every room's number.
void writeRooms(const Table& table, const std::vector<qsizetype>& source, TemporaryQuestFile& file)
{
    std::vector<NullableText> fields(source.size());
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < source.size(); ++i)
            fields[i] = row[size_t(source[i])];
        file.addRoom(std::nullopt, fields);
    }
}

// Gives the original a second name, the first free one of path.jet, path.jet.1, ...: a hard
// link, which fails rather than replace an existing name, or a copy made the same way.
QString keepOriginal(const QString& path, mode_t mode)
{
    const QByteArray original = QFile::encodeName(path);
    for (int n = 0;; ++n) {
        QString backup =
            path + QStringLiteral(".jet") + (n == 0 ? QString() : QStringLiteral(".%1").arg(n));
        const QByteArray target = QFile::encodeName(backup);
        const int error = newname::addName(original, target, mode);
        if (error == 0)
            return backup;
        if (error == EEXIST)
            continue;
        throw err::writeFailed(displayName(backup), ioReason(error));
    }
}

} // namespace

QString convertToQuestFile(const QString& path)
{
    const QString name = displayName(path);
    const Table table = readTable(path, questtable::kTableName);
    const std::vector<qsizetype> source = roomColumns(table, name);
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw err::fileNotFound(name);
    const mode_t mode = status.st_mode & 0777;
    TemporaryQuestFile file(path, TemporaryQuestFile::Placement::Replace, mode);
    writeRooms(table, source, file);
    QString backup = keepOriginal(path, mode);
    try {
        file.commit();
    } catch (...) {
        ::unlink(QFile::encodeName(backup).constData());
        throw;
    }
    return backup;
}

void convertToQuestFile(const QString& path, const QString& output, bool replace)
{
    const QString name = displayName(path);
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw err::fileNotFound(name);
    // The target is checked and its folder written first, then the original read.
    TemporaryQuestFile file(output,
                            replace ? TemporaryQuestFile::Placement::Replace
                                    : TemporaryQuestFile::Placement::NoReplace,
                            mode_t(status.st_mode & 0777));
    const Table table = readTable(path, questtable::kTableName);
    writeRooms(table, roomColumns(table, name), file);
    file.commit();
}

} // namespace virn::jetfile
