/*
 * Reads the quest table named by a connection text and a record source into memory, and writes
 * batches of row changes back. The constructor parses both texts, creates a missing writable file,
 * detects the format and reads every row in stored order: the database library handles its own
 * format and jetfile handles the older one. takeRows then hands the rows over. write applies
 * changes in one immediate transaction, first checking each updated or removed row against its
 * original values. convertToOwnFormat rewrites an older file so it can be written, and fail turns
 * every library failure into a RuntimeError.
 */
#include "roomtable.h"

#include "connectionstring.h"
#include "jetfile.h"
#include "questtable.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace virn::editor {

namespace {

// A write that meets another program's lock waits this long before it fails.
constexpr int kBusyTimeoutMs = 5000;

// Every record source must list this column. Its position becomes keyColumn, and writes and
// lookups match rows by it.
const QString kKeyColumn = QStringLiteral("ID");

RuntimeError unknownColumn()
{
    return {3061, QStringLiteral("Слишком мало параметров. Требуется 1.")};
}

RuntimeError fileLocked(const QString& fileName)
{
    return {3218, QStringLiteral("Не удается обновить: файл «%1» заблокирован другой программой.")
                      .arg(fileName)};
}

RuntimeError readOnlyFile()
{
    return {3027, QStringLiteral(
                      "Не удается обновить. База данных или объект доступны только для чтения.")};
}

enum class Access
{
    Reading,
    Writing,
};

// Turns a failure of the database library into the run-time error that the author sees.
[[noreturn]] void fail(const SQLite::Exception& e, const QString& fileName, Access access)
{
    // An extended result code keeps its primary code in the low byte, so 5 | 2<<8 masks to 5,
    // which is SQLITE_BUSY.
    const int code = e.getErrorCode() & 0xff;
    const QString message = QString::fromUtf8(e.what());
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw fileLocked(fileName);
    case SQLITE_READONLY:
        throw readOnlyFile();
    case SQLITE_NOTADB:
        throw err::unrecognizedFormat(fileName);
    case SQLITE_CORRUPT:
        throw err::databaseDamaged(fileName);
    default:
        break;
    }
    // Missing tables and columns are known only from the message text, so they are told apart by
    // its prefix.
    if (message.startsWith(QLatin1String("no such table")))
        throw err::tableNotFound(questtable::kTableName);
    if (message.startsWith(QLatin1String("no such column")))
        throw unknownColumn();
    QString reason;
    if (code == SQLITE_FULL)
        reason = QStringLiteral("на диске нет места.");
    else if (code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_AUTH)
        reason = QStringLiteral("нет доступа к файлу.");
    else
        reason = QStringLiteral("ошибка базы данных (код %1).").arg(code);
    // Reading and writing share the reason text; only the wording around it differs.
    if (access == Access::Writing)
        throw err::writeFailed(fileName, reason);
    throw RuntimeError(err::kWriteFailed,
                       QStringLiteral("Не удается прочитать файл «%1»: %2").arg(fileName, reason));
}

FieldValue columnValue(const SQLite::Column& column)
{
    // NULL becomes an empty optional. Any other value is taken as UTF-8 bytes of the length the
    // column reports, so a number comes back as its text.
    if (column.isNull())
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(column.getBlob());
    return QString::fromUtf8(bytes, column.getBytes());
}

struct RecordSourceParts
{
    QStringList columns;
    QString table;
};

// recordSource -> "select" column {"," column} "from" table
RecordSourceParts parseRecordSource(const QString& recordSource)
{
    // The lazy column group and the anchored end make the table the single word at the end,
    // optionally in brackets. For example, select ID, capt from [T] gives the column text ID, capt
    // and the table T.
    static const QRegularExpression query(
        QStringLiteral(R"(^\s*select\s+(.+?)\s+from\s+\[?(\w+)\]?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = query.match(recordSource);
    if (!match.hasMatch())
        throw err::syntaxErrorInFrom();
    RecordSourceParts parts;
    parts.table = match.captured(2);
    if (parts.table.compare(questtable::kTableName, Qt::CaseInsensitive) != 0)
        throw err::tableNotFound(parts.table);
    const QStringList names = match.captured(1).split(QLatin1Char(','));
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        const auto& fields = questtable::fieldNames();
        // Each name is matched case-insensitively and stored in the spelling of
        // questtable::fieldNames, so later SQL and lookups use that spelling.
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString& field) {
            return field.compare(trimmed, Qt::CaseInsensitive) == 0;
        });
        if (found == fields.end())
            throw unknownColumn();
        parts.columns.append(*found);
    }
    // Checked after all names, so an unknown column is reported before a missing key.
    if (!parts.columns.contains(kKeyColumn))
        throw err::itemNotFound();
    return parts;
}

// Only Read without Write makes the mode read-only: Read gives true, Read|Write or ReadWrite give
// false, and an empty mode gives false.
bool readOnlyMode(const QString& mode)
{
    bool read = false;
    bool write = false;
    for (const QString& part : mode.split(QLatin1Char('|'))) {
        const QString word = part.trimmed();
        if (word.compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0)
            read = true;
        else if (word.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0 ||
                 word.compare(QLatin1String("ReadWrite"), Qt::CaseInsensitive) == 0)
            write = true;
    }
    return read && !write;
}

} // namespace

// Carries the index of the change that found its row altered.
RowConflict::RowConflict(std::size_t change) : RuntimeError(err::recordChanged()), m_change(change)
{}

struct RoomTable::Impl
{
    QString path;
    QString fileName;
    QString recordSource;
    RecordSourceParts parts;
    // Index of the key within parts.columns, which is also its index in every row's values.
    int keyColumn = 0;
    bool readOnly = false;
    questtable::FileFormat format = questtable::FileFormat::Sqlite;
    std::unique_ptr<SQLite::Database> db;
    // Filled by the constructor and emptied by takeRows.
    std::vector<StoredRow> rows;

    void openDatabase()
    {
        try {
            // The busy timeout lets a locked file be retried for kBusyTimeoutMs before this open
            // or a later statement fails.
            db = std::make_unique<SQLite::Database>(
                QFile::encodeName(path).toStdString(),
                readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE, kBusyTimeoutMs);
        } catch (const SQLite::Exception& e) {
            fail(e, fileName, Access::Reading);
        }
    }

    void readSqlite()
    {
        try {
            // The record source is a fixed query; the order is that of the player's rooms.
            SQLite::Statement all(*db,
                                  (recordSource + QStringLiteral(" ORDER BY rowid")).toStdString());
            const int count = all.getColumnCount();
            // A value equal to the one above it in its column shares that one's text: quests
            // repeat "non" and their choices a lot, and it saves memory and time for every row.
            std::vector<std::string> previousBytes(count);
            std::vector<FieldValue> previous(count);
            while (all.executeStep()) {
                StoredRow row;
                row.values.reserve(count);
                for (int i = 0; i < count; ++i) {
                    const SQLite::Column column = all.getColumn(i);
                    const auto* bytes = static_cast<const char*>(column.getBlob());
                    // getBlob may give a null pointer for NULL or for an empty value. An empty
                    // literal then keeps the view valid with length 0.
                    const std::string_view value(bytes ? bytes : "", column.getBytes());
                    // A value is decoded afresh on the first row, after a NULL, or when the bytes
                    // differ; otherwise the row copies the previous FieldValue. For example, q1
                    // reading non, non, x decodes twice, and the second row shares the first row's
                    // text.
                    if (column.isNull() || !previous[i] || value != previousBytes[i]) {
                        previous[i] = columnValue(column);
                        previousBytes[i].assign(value);
                    }
                    row.values.push_back(previous[i]);
                }
                // The key is read from the database's own column, not from the decoded text.
                row.key = all.getColumn(keyColumn).getInt64();
                rows.push_back(std::move(row));
            }
        } catch (const SQLite::Exception& e) {
            fail(e, fileName, Access::Reading);
        }
    }

    void readOlderFormat()
    {
        // Each record-source column is found in the older table case-insensitively, and its
        // position there picks the values in record-source order.
        const jetfile::Table table = jetfile::readTable(path, parts.table);
        std::vector<int> sourceColumn;
        for (const QString& column : parts.columns) {
            const auto found =
                std::find_if(table.columns.begin(), table.columns.end(), [&](const QString& name) {
                    return name.compare(column, Qt::CaseInsensitive) == 0;
                });
            if (found == table.columns.end())
                throw unknownColumn();
            sourceColumn.push_back(static_cast<int>(found - table.columns.begin()));
        }
        rows.reserve(table.rows.size());
        for (const auto& tableRow : table.rows) {
            StoredRow row;
            for (int index : sourceColumn)
                row.values.push_back(tableRow.at(index));
            // A missing or NULL key, or one that is not a number, yields 0 through toLongLong.
            row.key = row.values.at(keyColumn).value_or(QString()).toLongLong();
            rows.push_back(std::move(row));
        }
    }

    QString columnList() const { return parts.columns.join(QStringLiteral(", ")); }

    // No row with that key gives an empty optional. Values come in record-source order, the same
    // order as in StoredRow.
    std::optional<std::vector<FieldValue>> readRow(qint64 key)
    {
        SQLite::Statement read(*db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                        .arg(columnList(), questtable::kTableName, kKeyColumn)
                                        .toStdString());
        read.bind(1, static_cast<int64_t>(key));
        if (!read.executeStep())
            return std::nullopt;
        std::vector<FieldValue> values;
        values.reserve(static_cast<size_t>(read.getColumnCount()));
        for (int i = 0; i < read.getColumnCount(); ++i)
            values.push_back(columnValue(read.getColumn(i)));
        return values;
    }

    // The columns that a write sets: all of the record source's but the key.
    QStringList writtenColumns() const
    {
        QStringList columns = parts.columns;
        // For example, the columns ID, capt, q1 with keyColumn 0 leave capt, q1.
        columns.removeAt(keyColumn);
        return columns;
    }

    void bindValues(SQLite::Statement& statement, const std::vector<QString>& values) const
    {
        int parameter = 1;
        // Values arrive in record-source order. Skipping the key numbers the parameters from 1 in
        // the order of writtenColumns, and every value is bound as text.
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            if (i != keyColumn)
                statement.bind(parameter++, values[i].toStdString());
        }
    }
};

RoomTable::RoomTable(const QString& connectionString, const QString& recordSource)
    : m_impl(std::make_unique<Impl>())
{
    const ConnectionString parts = ConnectionString::parse(connectionString);
    // The provider is checked before anything else, so an unknown provider fails before the file
    // is touched.
    providers::require(parts.provider);
    m_impl->path = parts.dataSource;
    m_impl->fileName = QFileInfo(parts.dataSource).fileName();
    m_impl->readOnly = readOnlyMode(parts.mode);
    m_impl->recordSource = recordSource;
    m_impl->parts = parseRecordSource(recordSource);
    m_impl->keyColumn = static_cast<int>(m_impl->parts.columns.indexOf(kKeyColumn));
    // A missing file is created only when a path is given and the mode allows writing.
    if (!m_impl->path.isEmpty() && !m_impl->readOnly && !QFileInfo::exists(m_impl->path))
        questtable::createQuestFile(m_impl->path);
    m_impl->format = questtable::detectFormat(m_impl->path);
    providers::requireReadable(parts.provider, m_impl->format, m_impl->fileName);
    if (m_impl->format == questtable::FileFormat::Sqlite) {
        m_impl->openDatabase();
        m_impl->readSqlite();
    } else {
        m_impl->readOlderFormat();
    }
}

RoomTable::~RoomTable() = default;

const QStringList& RoomTable::columns() const
{
    return m_impl->parts.columns;
}

int RoomTable::keyColumn() const
{
    return m_impl->keyColumn;
}

std::vector<StoredRow> RoomTable::takeRows()
{
    // Leaves the table with no rows, so a second call returns an empty vector.
    return std::exchange(m_impl->rows, {});
}

std::vector<qint64> RoomTable::write(const std::vector<RowChange>& changes)
{
    if (isOlderFormat())
        throw readOnlyFile();
    if (m_impl->readOnly)
        throw readOnlyFile();
    // Holds one new key per insert, in the order the inserts appear among the changes.
    std::vector<qint64> keys;
    const QStringList columns = m_impl->writtenColumns();
    const QString table = questtable::kTableName;
    QStringList assignments;
    for (const QString& column : columns)
        assignments.append(column + QStringLiteral(" = ?"));
    const std::string insertSql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")),
                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
            .toStdString();
    const std::string updateSql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(table, assignments.join(QStringLiteral(", ")), kKeyColumn)
            .toStdString();
    const std::string removeSql =
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, kKeyColumn).toStdString();
    try {
        // IMMEDIATE takes the write lock at once, so the check of each row and its write see
        // the same state of the file.
        SQLite::Transaction transaction(*m_impl->db, SQLite::TransactionBehavior::IMMEDIATE);
        // Changes are applied in order, and the index i is what a RowConflict carries.
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const RowChange& change = changes[i];
            if (change.kind == RowChange::Kind::Insert) {
                SQLite::Statement insert(*m_impl->db, insertSql);
                m_impl->bindValues(insert, change.values);
                insert.exec();
                keys.push_back(m_impl->db->getLastInsertRowid());
                continue;
            }
            const auto now = m_impl->readRow(change.key);
            if (change.kind == RowChange::Kind::Remove) {
                // A row that is already gone counts as removed, but a row changed since it was
                // read stops the whole batch.
                if (!now)
                    continue;
                if (*now != *change.original)
                    throw RowConflict(i);
                SQLite::Statement remove(*m_impl->db, removeSql);
                remove.bind(1, static_cast<int64_t>(change.key));
                remove.exec();
                continue;
            }
            // An update needs the row to exist unchanged; unlike a removal, a missing row is a
            // conflict here.
            if (!now || *now != *change.original)
                throw RowConflict(i);
            SQLite::Statement update(*m_impl->db, updateSql);
            m_impl->bindValues(update, change.values);
            // The key takes the parameter after all SET values, matching the WHERE clause at the
            // end of updateSql.
            update.bind(static_cast<int>(columns.size()) + 1, static_cast<int64_t>(change.key));
            update.exec();
        }
        // Without the commit, the transaction object rolls back when it is destroyed. A
        // RowConflict or a library failure therefore leaves no change of the batch in the file.
        transaction.commit();
    } catch (const SQLite::Exception& e) {
        fail(e, m_impl->fileName, Access::Writing);
    }
    return keys;
}

std::optional<std::vector<FieldValue>> RoomTable::reread(qint64 key)
{
    // An older file cannot be reread, so the caller gets the same answer as for a missing row.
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
    if (!isOlderFormat())
        return result;
    if (m_impl->readOnly)
        throw readOnlyFile();
    // A second editor may have converted the file since this one read it.
    if (questtable::detectFormat(m_impl->path) != questtable::FileFormat::Sqlite)
        result.backupPath = jetfile::convertToQuestFile(m_impl->path);
    // Opens the converted file with the same read-only flag and busy timeout.
    m_impl->openDatabase();
    m_impl->format = questtable::FileFormat::Sqlite;
    try {
        // Keys are read in rowid order, the same order that readSqlite uses.
        SQLite::Statement keys(*m_impl->db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                .arg(kKeyColumn, questtable::kTableName)
                                                .toStdString());
        while (keys.executeStep())
            result.keys.push_back(keys.getColumn(0).getInt64());
    } catch (const SQLite::Exception& e) {
        fail(e, m_impl->fileName, Access::Reading);
    }
    return result;
}

} // namespace virn::editor
