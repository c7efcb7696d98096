/*
 * Opens the quest table for the editor and writes batches of row changes back to it. The
 * constructor parses the record source, makes a new quest file when the name is free, and reads
 * every row once through the quest file's row source. Only for our own format does it also open a
 * connection of its own, which Impl keeps for writing. write, reread and the key read of
 * convertToOwnFormat all go through that connection. A file in the older format has no such
 * connection until convertToOwnFormat turns it into our format, and only then are writes allowed.
 */
#include "roomtable.h"

#include "jetfile.h"
#include "nametaken.h"
#include "newname.h"
#include "questfile.h"
#include "questtable.h"
#include "sqlitefile.h"
#include "temporaryquestfile.h"
#include "textstore.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <utility>

namespace virn {

namespace {

// The key field as the table spells it; parseRecordSource rewrites every requested name to the
// table's spelling, so exact comparisons with this name hold.
const QString kKeyColumn = QStringLiteral("ID");

using sqlitefile::Access;

// Turns a failure of the database library into the run-time error that the author sees.
[[noreturn]] void fail(const SQLite::Exception& e, const QString& fileName, Access access)
{
    // Being [[noreturn]], it lets a catch block end a function that returns a value, as in reread,
    // without a return after it.
    throw sqlitefile::error(e, fileName, access);
}

// NULL becomes nothing; any other value is taken as its stored bytes, so a number or a blob
// reaches storedText the same way a text does.
NullableText columnValue(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(column.getBlob());
    return storedText(bytes, column.getBytes());
}

// The record source names fields of the quest table, `ID` among them, spelled here as the
// table defines them.
SelectQuery parseRecordSource(const QString& recordSource)
{
    SelectQuery query = SelectQuery::parse(recordSource);
    // The table name compares case-insensitively, so "select capt, id from VIRN" is accepted; each
    // field is then rewritten to the table's spelling ("capt", "ID"), which lets the ID check
    // after the loop compare exactly. A field the table lacks, or a list without ID, raises the
    // unknown-item error.
    if (query.table.compare(questtable::kTableName, Qt::CaseInsensitive) != 0)
        throw err::tableNotFound(query.table);
    const auto& fields = questtable::fieldNames();
    for (QString& name : query.fields) {
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString& field) {
            return field.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == fields.end())
            throw err::itemNotFound();
        name = *found;
    }
    if (!query.fields.contains(kKeyColumn))
        throw err::itemNotFound();
    return query;
}

} // namespace

// The error text follows `deleted`: a row that is gone reports a deletion, a row with other values
// a change.
RowConflict::RowConflict(std::size_t change, bool deleted)
    : RuntimeError(deleted ? err::recordDeleted() : err::recordChanged()), m_change(change),
      m_deleted(deleted)
{}

struct RoomTable::Impl
{
    // The data source as the connection string gives it, which the database opens; fileName is
    // only the name shown in errors.
    QString path;
    QString fileName;
    SelectQuery parts;
    // Index of ID within parts.fields; never negative, since parseRecordSource rejects a list
    // without ID.
    int keyColumn = 0;
    bool readOnly = false;
    questtable::FileFormat format = questtable::FileFormat::Sqlite;
    // Empty until openDatabase runs, which happens only for a file in our own format; write and
    // reread check isOlderFormat before they use it.
    std::unique_ptr<SQLite::Database> db;
    QString table; ///< the table's name as the file spells it
    // The rows read by the constructor, held here until takeRows hands them out.
    std::vector<KeyedRow> rows;

    // Opens the connection that the editor writes through.
    void openDatabase(Access access)
    {
        try {
            // Read-only when the connection string says so; a file that another program holds is
            // waited for up to kBusyTimeoutMs before the open or a later statement fails.
            db = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                    readOnly ? SQLite::OPEN_READONLY
                                                             : SQLite::OPEN_READWRITE,
                                                    sqlitefile::kBusyTimeoutMs);
            // The table is found case-insensitively and the file's own spelling is kept in
            // `table`; a missing table raises the table error, which is no SQLite exception and so
            // passes the catch below unchanged.
            const auto name = sqlitefile::tableName(*db, questtable::kTableName);
            if (!name)
                throw err::tableNotFound(questtable::kTableName);
            table = *name;
        } catch (const SQLite::Exception& e) {
            fail(e, fileName, access);
        }
    }

    // The record source's columns and then the row's own key, for statements.
    QString columnList() const
    {
        QStringList names;
        for (const QString& column : parts.fields)
            names.append(sqlitefile::quoted(column));
        return names.join(QStringLiteral(", "));
    }

    // rowid follows the record source's columns, so column i of a result is field i; readRow reads
    // only those and leaves rowid unread.
    QString selectSql() const
    {
        return QStringLiteral("SELECT %1, rowid FROM %2")
            .arg(columnList(), sqlitefile::quoted(table));
    }

    // Nothing when no row has this rowid; otherwise one value per record source column, in their
    // order, as the file holds it now.
    std::optional<std::vector<NullableText>> readRow(qint64 key)
    {
        SQLite::Statement read(*db,
                               (selectSql() + QStringLiteral(" WHERE rowid = ?")).toStdString());
        read.bind(1, static_cast<int64_t>(key));
        if (!read.executeStep())
            return std::nullopt;
        std::vector<NullableText> values;
        values.reserve(parts.fields.size());
        for (int i = 0; i < static_cast<int>(parts.fields.size()); ++i)
            values.push_back(columnValue(read.getColumn(i)));
        return values;
    }

    // Binds the texts to write, in column order, from parameter 1; returns the next parameter.
    static int bindValues(SQLite::Statement& statement,
                          const std::vector<std::optional<QString>>& values)
    {
        // Parameters count only the present values, as writtenColumns lists only present values;
        // this loop does not skip the key column, so callers clear its entry first.
        int parameter = 1;
        for (const auto& value : values) {
            if (value)
                statement.bind(parameter++, value->toStdString());
        }
        return parameter;
    }

    // The quoted names of the columns that `values` writes.
    QStringList writtenColumns(const std::vector<std::optional<QString>>& values) const
    {
        QStringList names;
        // Skips absent values and the key column, so ID is never written: it keeps what the file
        // holds or gets its default.
        for (int i = 0; i < static_cast<int>(values.size()) && i < parts.fields.size(); ++i) {
            if (values[i] && i != keyColumn)
                names.append(sqlitefile::quoted(parts.fields[i]));
        }
        return names;
    }

    KeyedRow insert(const std::vector<std::optional<QString>>& values)
    {
        // Clearing the key entry makes bindValues and writtenColumns skip the same entries, so
        // each ? meets its own value.
        std::vector<std::optional<QString>> written = values;
        if (keyColumn < static_cast<int>(written.size()))
            written[keyColumn].reset();
        const QStringList columns = writtenColumns(written);
        // With nothing to write, the row takes every default. Example: values {"7", "Hall",
        // nothing, ...} with ID first give INSERT INTO [virn] ([capt]) VALUES (?) bound to "Hall";
        // the "7" is dropped.
        const QString sql =
            columns.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sqlitefile::quoted(table))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(sqlitefile::quoted(table), columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?"))
                               .join(QStringLiteral(", ")));
        SQLite::Statement statement(*db, sql.toStdString());
        bindValues(statement, written);
        statement.exec();
        KeyedRow row;
        // The new row's rowid becomes its key, whatever ID holds.
        row.key = db->getLastInsertRowid();
        // Reading the row back returns the defaults the file filled in; if it cannot be found, the
        // written values padded with nothing to the column count are returned instead.
        if (auto values = readRow(row.key)) {
            row.values = std::move(*values);
        } else {
            row.values.assign(written.begin(), written.end());
            row.values.resize(parts.fields.size());
        }
        return row;
    }

    void update(qint64 key, const std::vector<std::optional<QString>>& values)
    {
        std::vector<std::optional<QString>> written = values;
        if (keyColumn < static_cast<int>(written.size()))
            written[keyColumn].reset();
        QStringList assignments;
        for (const QString& column : writtenColumns(written))
            assignments.append(column + QStringLiteral(" = ?"));
        // An update that sets no field issues no statement at all.
        if (assignments.isEmpty())
            return;
        SQLite::Statement statement(
            *db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                     .arg(sqlitefile::quoted(table), assignments.join(QStringLiteral(", ")))
                     .toStdString());
        // The key is bound after the assignments: with two fields set, the values take parameters
        // 1 and 2 and the rowid parameter 3.
        const int next = bindValues(statement, written);
        statement.bind(next, static_cast<int64_t>(key));
        statement.exec();
    }

    void remove(qint64 key)
    {
        SQLite::Statement statement(*db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?")
                                             .arg(sqlitefile::quoted(table))
                                             .toStdString());
        statement.bind(1, static_cast<int64_t>(key));
        statement.exec();
    }
};

RoomTable::RoomTable(const QString& connectionString, const QString& recordSource)
    : m_impl(std::make_unique<Impl>())
{
    // The connection string gives the provider, which must pass providers::require, the file path
    // and whether the file is opened read-only.
    const ConnectionString parts = ConnectionString::parse(connectionString);
    providers::require(parts.provider);
    m_impl->path = parts.dataSource;
    m_impl->fileName = newname::displayName(parts.dataSource);
    m_impl->readOnly = parts.readOnly();
    m_impl->parts = parseRecordSource(recordSource);
    m_impl->keyColumn = static_cast<int>(m_impl->parts.fields.indexOf(kKeyColumn));
    // Only a name that nothing holds becomes a new quest (a link to a missing file is held).
    if (!m_impl->path.isEmpty() && !m_impl->readOnly && !isNameTaken(m_impl->path))
        createQuestFile(m_impl->path);
    // Opening the file through QuestFile tells its format and gives the row source that reads all
    // rows once, in the record source's column order.
    const QuestFile file = QuestFile::open(connectionString);
    m_impl->format = file.format();
    // Until a file in the older format is converted, a row's key is its number; the
    // conversion gives the rows their keys in the new file.
    m_impl->rows = file.rows(m_impl->parts.table, Access::Opening)->allRows(m_impl->parts.fields);
    // Only our own format gets a writing connection; an older file stays without one until
    // convertToOwnFormat.
    if (file.isOwnFormat())
        m_impl->openDatabase(Access::Opening);
}

RoomTable::~RoomTable() = default;

const QStringList& RoomTable::columns() const
{
    return m_impl->parts.fields;
}

int RoomTable::keyColumn() const
{
    return m_impl->keyColumn;
}

std::vector<KeyedRow> RoomTable::takeRows()
{
    // Leaves the vector empty, so a second call returns no rows.
    return std::exchange(m_impl->rows, {});
}

std::vector<KeyedRow> RoomTable::write(const std::vector<RowChange>& changes)
{
    // An older-format file has no connection to write through and a read-only connection string
    // forbids writing; both raise the read-only error before any transaction starts.
    if (isOlderFormat())
        throw err::readOnly();
    if (m_impl->readOnly)
        throw err::readOnly();
    std::vector<KeyedRow> inserted;
    try {
        // IMMEDIATE takes the write lock at once, so the check of each row and its write see
        // the same state of the file.
        SQLite::Transaction transaction(*m_impl->db, SQLite::TransactionBehavior::IMMEDIATE);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const RowChange& change = changes[i];
            // An insert has no earlier state to compare, so it is written unchecked.
            if (change.kind == RowChange::Kind::Insert) {
                inserted.push_back(m_impl->insert(change.values));
                continue;
            }
            // The row's current values, compared below with change.original, which must be set for
            // Update and Remove.
            const auto now = m_impl->readRow(change.key);
            if (change.kind == RowChange::Kind::Remove) {
                // A row to remove that is already gone is skipped, not a conflict.
                if (!now)
                    continue;
                if (*now != *change.original)
                    throw RowConflict(i, false);
                m_impl->remove(change.key);
                continue;
            }
            // For an update, a gone row is a deletion conflict and a row with other values a
            // change conflict; `i` tells the caller which change it was. Throwing leaves the
            // transaction uncommitted, and its destructor rolls back the whole batch, inserts
            // included.
            if (!now || *now != *change.original)
                throw RowConflict(i, !now);
            m_impl->update(change.key, change.values);
        }
        // Only reaching this line keeps the batch; any earlier throw discards all of it.
        transaction.commit();
    } catch (const SQLite::Exception& e) {
        fail(e, m_impl->fileName, Access::Writing);
    }
    return inserted;
}

std::optional<std::vector<NullableText>> RoomTable::reread(qint64 key)
{
    // An older-format table has no connection, so it answers nothing rather than reading.
    if (isOlderFormat())
        return std::nullopt;
    try {
        return m_impl->readRow(key);
    } catch (const SQLite::Exception& e) {
        fail(e, m_impl->fileName, Access::Reading);
    }
}

bool RoomTable::isOlderFormat() const
{
    return m_impl->format != questtable::FileFormat::Sqlite;
}

RoomTable::Conversion RoomTable::convertToOwnFormat()
{
    Conversion result;
    // A file already in our own format is left alone and gets an empty result.
    if (!isOlderFormat())
        return result;
    if (m_impl->readOnly)
        throw err::readOnly();
    // A second editor may have converted the file since this one read it.
    if (questtable::detectFormat(m_impl->path) != questtable::FileFormat::Sqlite)
        result.backupPath = jetfile::convertToQuestFile(m_impl->path);
    // Failures of this open are reported as write errors; the format is switched only after it
    // succeeds, so a failed open leaves the table in the older format.
    m_impl->openDatabase(Access::Writing);
    m_impl->format = questtable::FileFormat::Sqlite;
    try {
        // rowid order is room order, so keys[i] belongs to the i-th row read at opening, whose key
        // then was its number.
        SQLite::Statement keys(*m_impl->db, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid")
                                                .arg(sqlitefile::quoted(m_impl->table))
                                                .toStdString());
        while (keys.executeStep())
            result.keys.push_back(keys.getColumn(0).getInt64());
    } catch (const SQLite::Exception& e) {
        fail(e, m_impl->fileName, Access::Reading);
    }
    return result;
}

} // namespace virn
