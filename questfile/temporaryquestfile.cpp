#include "temporaryquestfile.h"

#include "nametaken.h"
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

namespace virn {

namespace {

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The permissions the finished file gets when the caller names none.
mode_t defaultMode(const QByteArray& target, TemporaryQuestFile::Placement placement)
{
    struct stat status
    {
    };
    if (placement == TemporaryQuestFile::Placement::Replace &&
        ::stat(target.constData(), &status) == 0)
        return status.st_mode & 07777;
    return newFileMode();
}

// Flushes the file or folder at `path` to the disk; 0, or the errno value.
int syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

QString insertSql()
{
    const QStringList& fields = questtable::fieldNames();
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
        .arg(questtable::kTableName, fields.join(u", "),
             QStringLiteral(", ?").repeated(fields.size() - 1));
}

} // namespace

struct TemporaryQuestFile::Impl
{
    QByteArray target;
    QString name; ///< the target's, for errors
    Placement placement = Placement::NoReplace;
    QByteArray temporary;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<SQLite::Transaction> transaction;
    std::unique_ptr<SQLite::Statement> insert;
    bool placed = false;

    ~Impl()
    {
        insert.reset();
        transaction.reset(); // rolls back what was not committed
        db.reset();
        if (placed || temporary.isEmpty())
            return;
        ::unlink(temporary.constData());
        ::unlink((temporary + "-journal").constData());
    }

    [[noreturn]] void fail(const SQLite::Exception& e) const
    {
        throw sqlitefile::error(e, name, sqlitefile::Access::Writing);
    }
};

TemporaryQuestFile::TemporaryQuestFile(const QString& target, Placement placement,
                                       std::optional<mode_t> mode)
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.target = QFile::encodeName(target);
    d.name = newname::displayName(target);
    d.placement = placement;
    if (placement == Placement::NoReplace && isNameTaken(target))
        throw err::writeFailed(d.name, newname::ioReason(EEXIST));
    const mode_t permissions = mode ? *mode : defaultMode(d.target, placement);

    QByteArray temporary = d.target + ".new-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw err::writeFailed(d.name, newname::ioReason(errno));
    d.temporary = temporary;
    ::fchmod(fd, permissions);
    ::close(fd);
    try {
        d.db =
            std::make_unique<SQLite::Database>(d.temporary.toStdString(), SQLite::OPEN_READWRITE);
        d.db->exec(questtable::createTableSql().toStdString());
        d.transaction = std::make_unique<SQLite::Transaction>(*d.db);
        d.insert = std::make_unique<SQLite::Statement>(*d.db, insertSql().toStdString());
    } catch (const SQLite::Exception& e) {
        d.fail(e);
    }
}

TemporaryQuestFile::~TemporaryQuestFile() = default;

void TemporaryQuestFile::addRoom(std::optional<qint64> id, std::span<const NullableText> fields)
{
    SQLite::Statement& insert = *m_impl->insert;
    try {
        insert.reset();
        if (id)
            insert.bind(1, static_cast<int64_t>(*id));
        else
            insert.bind(1);
        // Every parameter is bound anew: a reset keeps the values of the room before.
        const int count = int(questtable::fieldNames().size()) - 1;
        for (int i = 0; i < count; ++i) {
            const NullableText* value = size_t(i) < fields.size() ? &fields[size_t(i)] : nullptr;
            if (value && *value)
                insert.bind(i + 2, (*value)->toStdString());
            else
                insert.bind(i + 2);
        }
        insert.exec();
    } catch (const SQLite::Exception& e) {
        m_impl->fail(e);
    }
}

void TemporaryQuestFile::commit()
{
    Impl& d = *m_impl;
    try {
        d.insert.reset();
        d.transaction->commit();
        d.transaction.reset();
        d.db.reset();
    } catch (const SQLite::Exception& e) {
        d.fail(e);
    }
    if (const int error = syncPath(d.temporary, O_RDONLY))
        throw err::writeFailed(d.name, newname::ioReason(error));
    if (const int error =
            newname::moveName(d.temporary, d.target, d.placement == Placement::Replace))
        throw err::writeFailed(d.name, newname::ioReason(error));
    d.placed = true;
    // The new name lasts once the folder is on the disk as well.
    syncPath(QFile::encodeName(QFileInfo(QFile::decodeName(d.target)).absolutePath()),
             O_RDONLY | O_DIRECTORY);
}

void createQuestFile(const QString& path)
{
    // Only a name that nothing holds becomes a new quest; a link to a missing file is a name
    // that something holds.
    if (isNameTaken(path)) {
        struct stat status
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            throw err::danglingLink(newname::displayName(path));
        throw err::writeFailed(newname::displayName(path), newname::ioReason(EEXIST));
    }
    // Given the target's name by a rename that fails rather than replace anything that took
    // that name meanwhile.
    TemporaryQuestFile(path, TemporaryQuestFile::Placement::NoReplace).commit();
}

} // namespace virn
