#include "sqliterowsource.h"

#include "newname.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "sqlitefile.h"
#include "textstore.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QFile>
#include <QHash>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace virn {

namespace {

NullableText columnText(const SQLite::Column& value)
{
    if (value.isNull())
        return std::nullopt;
    return storedText(static_cast<const char*>(value.getBlob()), value.getBytes());
}

// Resets a statement when the read ends, so that no read lock outlives the call.
struct ResetOnExit
{
    SQLite::Statement& statement;
    ~ResetOnExit() { statement.tryReset(); }
};

} // namespace

struct SqliteRowSource::Impl
{
    Impl(const QString& path, sqlitefile::Access access)
        : path(path), access(access),
          // A source is used by one thread at a time: the library's own locks at every call
          // are not needed.
          db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
             sqlitefile::kBusyTimeoutMs)
    {
        // Reading the keys of a large quest walks the whole table: mapping the file saves the
        // copies into the page cache.
        db.exec("PRAGMA mmap_size = 268435456");
    }

    QString path;
    sqlitefile::Access access;
    SQLite::Database db;
    QString fileName;
    QString table;
    QHash<QString, QString> byLowerName; ///< lower-cased name to the name the table defines
    QHash<QString, std::shared_ptr<SQLite::Statement>> reads; ///< by their column lists

    // Runs `read`; when it meets a write that a program ending in the middle of it left behind,
    // brings the file back to its last committed state and runs it once more.
    template <typename Read> auto run(Read&& read)
    {
        try {
            return read();
        } catch (const SQLite::Exception& e) {
            if (!sqlitefile::isInterruptedWrite(e))
                throw sqlitefile::error(e, fileName, access);
        }
        sqlitefile::recoverInterruptedWrite(path);
        try {
            return read();
        } catch (const SQLite::Exception& e) {
            throw sqlitefile::error(e, fileName, access);
        }
    }

    // The quoted list of the named fields: only fields of a room that the table has, so that a
    // name the table lacks is the unknown-field error, never a text.
    QString columnList(const QStringList& names) const
    {
        QStringList quoted;
        for (const QString& name : names) {
            const auto column = byLowerName.constFind(name.toLower());
            if (column == byLowerName.constEnd() ||
                !questtable::fieldNames().contains(name, Qt::CaseInsensitive))
                throw err::itemNotFound();
            quoted.append(sqlitefile::quoted(*column));
        }
        return quoted.join(QLatin1Char(','));
    }

    // The read of the key and the listed columns of every row, in room order: the order of the
    // keys, as the rooms are numbered.
    QString inRoomOrder(const QString& list) const
    {
        return "SELECT rowid" + (list.isEmpty() ? QString() : "," + list) + " FROM " +
               sqlitefile::quoted(table) + " ORDER BY rowid";
    }

    // The prepared read of the named fields of one row by its key.
    SQLite::Statement& readOf(const QStringList& names)
    {
        const QString list = columnList(names);
        auto& read = reads[list];
        if (!read) {
            read = std::make_shared<SQLite::Statement>(
                db, ("SELECT " + list + " FROM " + sqlitefile::quoted(table) + " WHERE rowid = ?")
                        .toStdString());
        }
        return *read;
    }
};

SqliteRowSource::SqliteRowSource(const QString& path, const QString& tableName,
                                 sqlitefile::Access access)
{
    const QString fileName = newname::displayName(path);
    try {
        m_impl = std::make_unique<Impl>(path, access);
    } catch (const SQLite::Exception&) {
        throw err::unrecognizedFormat(fileName);
    }
    m_impl->fileName = fileName;
    m_impl->run([&] {
        const auto table = sqlitefile::tableName(m_impl->db, tableName);
        if (!table)
            throw err::tableNotFound(tableName);
        m_impl->table = *table;
        m_impl->byLowerName.clear();
        for (const QString& column : sqlitefile::columns(m_impl->db, *table))
            m_impl->byLowerName.insert(column.toLower(), column);
    });
}

SqliteRowSource::~SqliteRowSource() = default;

std::vector<qint64> SqliteRowSource::rowKeys()
{
    return m_impl->run([&] {
        // The library's own calls: a large quest has tens of thousands of keys, and the
        // wrapper's column objects cost more than the reads themselves.
        const std::string sql = m_impl->inRoomOrder({}).toStdString();
        sqlite3* const db = m_impl->db.getHandle();
        sqlite3_stmt* prepared = nullptr;
        const int result = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> all(prepared, sqlite3_finalize);
        if (result != SQLITE_OK)
            throw SQLite::Exception(db, result);
        std::vector<qint64> keys;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(all.get())) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(all.get(), 0));
        if (step != SQLITE_DONE)
            throw SQLite::Exception(db, step);
        return keys;
    });
}

NullableText SqliteRowSource::field(qint64 key, const QString& name)
{
    return std::move(row(key, QStringList{name}).front());
}

std::vector<NullableText> SqliteRowSource::row(qint64 key, const QStringList& names)
{
    return m_impl->run([&] {
        SQLite::Statement& read = m_impl->readOf(names);
        read.reset();
        read.bind(1, static_cast<int64_t>(key));
        const ResetOnExit resetOnExit{read};
        if (!read.executeStep())
            throw err::noCurrentRecord();
        std::vector<NullableText> values;
        values.reserve(static_cast<size_t>(names.size()));
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            values.push_back(columnText(read.getColumn(i)));
        return values;
    });
}

std::vector<KeyedRow> SqliteRowSource::allRows(const QStringList& names)
{
    const auto count = static_cast<size_t>(names.size());
    // A text equal to the one above it in its column shares that one's characters: quests
    // repeat "non" and their choices a lot, and it saves memory and time for every row.
    std::vector<std::string> previousBytes(count);
    std::vector<NullableText> previous(count);
    std::vector<KeyedRow> rows;
    scanRows(
        names, {},
        [&](qint64 rowCount) {
            rows.clear();
            rows.reserve(static_cast<size_t>(std::max<qint64>(rowCount, 0)));
            std::fill(previous.begin(), previous.end(), std::nullopt);
        },
        [&](qint64 key, std::span<const RawField> fields) {
            KeyedRow& row = rows.emplace_back();
            row.key = key;
            row.values.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                const RawField& field = fields[i];
                if (field.isNull || field.isInteger) {
                    row.values.push_back(field.isNull ? NullableText()
                                                      : QString::number(field.integer));
                    previous[i].reset();
                    continue;
                }
                const std::string_view value(field.bytes ? field.bytes : "",
                                             static_cast<size_t>(field.size));
                if (!previous[i] || value != previousBytes[i]) {
                    previous[i] = storedText(field.bytes, field.size);
                    previousBytes[i].assign(value);
                }
                row.values.push_back(previous[i]);
            }
        });
    return rows;
}

void SqliteRowSource::scanRows(const QStringList& names, const QStringList& presenceOnly,
                               const std::function<void(qint64 rowCount)>& begin,
                               const RowVisitor& visit)
{
    QStringList columns;
    for (const QString& name : names) {
        const QString column = m_impl->columnList({name});
        columns << (presenceOnly.contains(name, Qt::CaseInsensitive) ? column + " IS NULL"
                                                                     : column);
    }
    const std::string sql = m_impl->inRoomOrder(columns.join(QLatin1Char(','))).toStdString();
    const std::string countSql =
        ("SELECT count(*) FROM " + sqlitefile::quoted(m_impl->table)).toStdString();
    m_impl->run([&] {
        sqlite3* const db = m_impl->db.getHandle();
        // The count and the rows in one read: the count is the number of rows that follow.
        SQLite::Transaction read(m_impl->db);
        qint64 rows = 0;
        {
            SQLite::Statement count(m_impl->db, countSql);
            if (count.executeStep())
                rows = count.getColumn(0).getInt64();
        }
        begin(rows);
        sqlite3_stmt* prepared = nullptr;
        const int result = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> all(prepared, sqlite3_finalize);
        if (result != SQLITE_OK)
            throw SQLite::Exception(db, result);
        const auto count = static_cast<size_t>(names.size());
        std::vector<char> presence(count);
        for (size_t i = 0; i < count; ++i)
            presence[i] = char(presenceOnly.contains(names[qsizetype(i)], Qt::CaseInsensitive));
        std::vector<RawField> fields(count);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(all.get())) == SQLITE_ROW) {
            for (size_t i = 0; i < count; ++i) {
                // A value's own calls cost less than the column calls, which check the
                // statement at each. Its value is unprotected, which is sound on a connection
                // that one thread uses alone.
                sqlite3_value* const value = sqlite3_column_value(all.get(), int(i) + 1);
                RawField& field = fields[i];
                field = RawField();
                const int type = sqlite3_value_type(value);
                if (presence[i] != 0) {
                    field.isNull = sqlite3_value_int(value) != 0;
                } else if (type == SQLITE_NULL) {
                    field.isNull = true;
                } else if (type == SQLITE_INTEGER) {
                    field.isInteger = true;
                    field.integer = sqlite3_value_int64(value);
                } else {
                    // A text as it is stored; any other value as the library turns it to text.
                    field.bytes = type == SQLITE_TEXT || type == SQLITE_BLOB
                                      ? static_cast<const char*>(sqlite3_value_blob(value))
                                      : reinterpret_cast<const char*>(sqlite3_value_text(value));
                    field.size = sqlite3_value_bytes(value);
                }
            }
            visit(sqlite3_column_int64(all.get(), 0), fields);
        }
        if (step != SQLITE_DONE)
            throw SQLite::Exception(db, step);
        read.commit();
    });
}

} // namespace virn
