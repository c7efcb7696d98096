// Converting a Jet quest into our own format: the rooms read with readTable() written into a
// new SQLite file that then takes the quest's name, the original kept beside it.
#include "jetfile.h"

#include "newname.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "sqlitefile.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virn::jetfile {

namespace {

using newname::ioReason;

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The new quest beside the old one under a unique name; removed again unless kept.
class TemporaryQuest
{
public:
    TemporaryQuest(const QString& path, mode_t mode)
    {
        QByteArray name = QFile::encodeName(path + QStringLiteral(".new-XXXXXX"));
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            throw err::writeFailed(displayName(path), ioReason(errno));
        ::fchmod(fd, mode);
        ::close(fd);
        m_name = name;
    }
    ~TemporaryQuest()
    {
        if (m_kept)
            return;
        ::unlink(m_name.constData());
        ::unlink((m_name + "-journal").constData());
    }
    TemporaryQuest(const TemporaryQuest&) = delete;
    TemporaryQuest& operator=(const TemporaryQuest&) = delete;

    const QByteArray& name() const { return m_name; }
    void keep() { m_kept = true; }

private:
    QByteArray m_name;
    bool m_kept = false;
};

// Writes the rooms into the empty file `name` in scan order, so that IDs 1..N keep every
// room's number.
void writeRooms(const QByteArray& name, const Table& table, const std::vector<qsizetype>& source)
{
    SQLite::Database db(name.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(questtable::createTableSql().toStdString());
    const QStringList fields = questtable::fieldNames().mid(1);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(
        db, QStringLiteral("INSERT INTO virn (%1) VALUES (?%2)")
                .arg(fields.join(u", "), QStringLiteral(", ?").repeated(fields.size() - 1))
                .toStdString());
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < source.size(); ++i) {
            const auto& value = row[size_t(source[i])];
            if (value)
                insert.bind(int(i) + 1, value->toStdString());
            else
                insert.bind(int(i) + 1);
        }
        insert.exec();
        insert.reset();
    }
    transaction.commit();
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

    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw err::fileNotFound(name);
    const mode_t mode = status.st_mode & 0777;
    TemporaryQuest temporary(path, mode);
    try {
        writeRooms(temporary.name(), table, source);
    } catch (const SQLite::Exception& e) {
        throw sqlitefile::error(e, name, sqlitefile::Access::Writing);
    }
    if (!syncPath(temporary.name(), O_RDONLY))
        throw err::writeFailed(name, ioReason(errno));

    QString backup = keepOriginal(path, mode);
    if (::rename(temporary.name().constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(backup).constData());
        throw err::writeFailed(name, ioReason(error));
    }
    temporary.keep();
    syncPath(QFile::encodeName(QFileInfo(path).absolutePath()), O_RDONLY | O_DIRECTORY);
    return backup;
}

} // namespace virn::jetfile
