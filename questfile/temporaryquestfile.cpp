/*
 * Builds a quest file in a temporary file beside its target through SQLite, so the target changes
 * only when the file is complete. The constructor gets the temporary path from OutputFile, creates
 * the quest table there, starts one transaction and prepares one insert statement that every
 * addRoom call reuses. commit() finishes the statement and transaction and closes the database
 * before OutputFile gives the file the target's name. Every SQLite failure becomes the write error
 * naming the target, and an OutputFile failure becomes writeFailed with its I/O reason.
 */
#include "temporaryquestfile.h"

#include "nametaken.h"
#include "newname.h"
#include "quest.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "sqlitefile.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <unistd.h>

#include <QFile>

#include <sys/stat.h>

#include <array>
#include <cerrno>

namespace virn {

namespace {

// One "?" and then one ", ?" per further field, so with fields ID, Name, Text this gives "INSERT
// INTO <table> (ID, Name, Text) VALUES (?, ?, ?)", and parameter 1 is always the ID.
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
    QString name; ///< the target's, for errors
    std::unique_ptr<OutputFile> file;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<SQLite::Transaction> transaction;
    std::unique_ptr<SQLite::Statement> insert;

    // The statement goes before the transaction, and the transaction before the database it
    // belongs to; then any journal named after the temporary path is unlinked.
    ~Impl()
    {
        insert.reset();
        transaction.reset(); // rolls back what was not committed
        db.reset();
        if (file && !file->temporaryPath().isEmpty())
            ::unlink((file->temporaryPath() + "-journal").constData());
    }

    [[noreturn]] void fail(const SQLite::Exception& e) const
    {
        throw sqlitefile::error(e, name, sqlitefile::Access::Writing);
    }

    [[noreturn]] void failed() const
    {
        throw err::writeFailed(name, newname::ioReason(file->error()));
    }
};

TemporaryQuestFile::TemporaryQuestFile(const QString& target, Placement placement,
                                       std::optional<mode_t> mode)
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.name = newname::displayName(target);
    d.file = std::make_unique<OutputFile>(target, placement, mode);
    // OutputFile reports failure through error() instead of throwing, so this is checked before
    // SQLite touches the temporary path.
    if (d.file->error() != 0)
        d.failed();
    try {
        // Without OPEN_CREATE, SQLite opens only a file that already exists at the temporary path.
        d.db = std::make_unique<SQLite::Database>(d.file->temporaryPath().toStdString(),
                                                  SQLite::OPEN_READWRITE);
        d.db->exec(questtable::createTableSql().toStdString());
        // The table is created before the transaction starts, so only the rooms are inside it.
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
        // The reset makes the statement ready to run again after the previous room.
        insert.reset();
        if (id)
            insert.bind(1, static_cast<int64_t>(*id));
        else
            insert.bind(1);
        // Every parameter is bound anew: a reset keeps the values of the room before.
        const int count = int(questtable::fieldNames().size()) - 1;
        for (int i = 0; i < count; ++i) {
            // A shorter span leaves the remaining fields null and a longer one is cut off: with 4
            // fields after ID and a span of 2, parameters 2 and 3 get text and 4 and 5 get null.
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

void TemporaryQuestFile::addRoom(std::optional<qint64> id, const Room& room)
{
    // Field 0 of a Room is skipped, because the ID is bound separately.
    std::array<NullableText, kRoomFieldCount - 1> fields;
    for (size_t f = 0; f < fields.size(); ++f)
        fields[f] = room.field(static_cast<int>(f) + 1);
    addRoom(id, fields);
}

void TemporaryQuestFile::commit()
{
    Impl& d = *m_impl;
    try {
        // The statement must be finalised before the commit, and the database closed after it,
        // before OutputFile renames the file.
        d.insert.reset();
        d.transaction->commit();
        d.transaction.reset();
        d.db.reset();
    } catch (const SQLite::Exception& e) {
        d.fail(e);
    }
    // Only this step gives the file the target's name, so a failure here or above leaves the
    // target as it was.
    if (!d.file->commit())
        d.failed();
}

void createQuestFile(const QString& path)
{
    // Only a name that nothing holds becomes a new quest; a link to a missing file is a name
    // that something holds.
    if (isNameTaken(path)) {
        struct stat status
        {
        };
        // stat follows links, so on a taken name its failure is reported as a link to a missing
        // file.
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            throw err::danglingLink(newname::displayName(path));
        throw err::writeFailed(newname::displayName(path), newname::ioReason(EEXIST));
    }
    // Given the target's name by a rename that fails rather than replace anything that took
    // that name meanwhile.
    TemporaryQuestFile(path, TemporaryQuestFile::Placement::NoReplace).commit();
}

} // namespace virn
