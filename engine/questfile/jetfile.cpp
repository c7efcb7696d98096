#include "jetfile.h"

#include "helperprocess.h"
#include "jetreader.h"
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
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virn::jetfile {

namespace {

using newname::ioReason;

// Far beyond what reading the largest quest takes; a file that keeps the reader busy longer is
// taken for damaged.
constexpr std::chrono::seconds kReadTimeLimit{30};

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The file mapped into memory for the helper process to read; the caller never touches it, so
// a file cut short meanwhile can only stop the helper.
class MappedFile
{
public:
    explicit MappedFile(const QString& path)
    {
        const QString name = displayName(path);
        // O_NONBLOCK: should the name have become a FIFO since its type was checked, opening
        // it must not wait for a writer; the type is checked again below.
        m_fd = ::open(QFile::encodeName(path).constData(),
                      O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            throw errno == ENOENT ? err::fileNotFound(name) : err::unrecognizedFormat(name);
        struct stat status
        {
        };
        if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(m_fd);
            throw err::notARegularFile(name);
        }
        if (status.st_size <= 0) {
            ::close(m_fd);
            throw err::unrecognizedFormat(name);
        }
        m_size = size_t(status.st_size);
        m_data = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (m_data == MAP_FAILED) {
            ::close(m_fd);
            throw err::databaseDamaged(name, QStringLiteral("файл не читается"));
        }
    }
    ~MappedFile()
    {
        ::munmap(m_data, m_size);
        ::close(m_fd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    int m_fd = -1;
    void* m_data = nullptr;
    size_t m_size = 0;
};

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

Table readTable(const QString& path, const QString& tableName)
{
    const QString name = displayName(path);
    if (questtable::detectFormat(path) == questtable::FileFormat::Sqlite)
        throw err::unrecognizedFormat(name);
    const MappedFile file(path);
    // The time limit covers the whole read, the decoding of the helper's answer included, and
    // the answer is never larger than the memory the table may cost.
    const auto deadline = std::chrono::steady_clock::now() + kReadTimeLimit;
    const auto message = runInHelperProcess(
        [&] { return detail::extractTable(file.data(), file.size(), tableName); }, kReadTimeLimit,
        qsizetype(detail::memoryLimit(file.size())));
    if (!message)
        throw err::databaseDamaged(name, QStringLiteral("чтение файла прервано"));
    return detail::decodeTable(*message, name, deadline);
}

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
