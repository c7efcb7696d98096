#include "sqliterowsource.h"

#include "questtable.h"
#include "runtimeerror.h"
#include "sqlitefile.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace virn {

namespace {

constexpr int kBusyTimeoutMs = 5000;

} // namespace

struct SqliteRowSource::Impl
{
    Impl(const QString& path)
        : path(path),
          db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs)
    {
        // Reading the keys of a large quest walks the whole table: mapping the file saves the
        // copies into the page cache.
        db.exec("PRAGMA mmap_size = 268435456");
    }

    QString path;
    SQLite::Database db;
    QString fileName;
    QString table;
    QHash<QString, QString> columns; ///< lower-cased name to the name the table defines
    QHash<QString, std::shared_ptr<SQLite::Statement>> reads;

    // Runs `read`; when it meets a write that a program ending in the middle of it left behind,
    // brings the file back to its last committed state and runs it once more.
    template <typename Read> auto run(Read&& read)
    {
        try {
            return read();
        } catch (const SQLite::Exception& e) {
            if (!sqlitefile::isInterruptedWrite(e))
                throw sqlitefile::error(e, fileName, sqlitefile::Access::Reading);
        }
        sqlitefile::recoverInterruptedWrite(path);
        try {
            return read();
        } catch (const SQLite::Exception& e) {
            throw sqlitefile::error(e, fileName, sqlitefile::Access::Reading);
        }
    }
};

SqliteRowSource::SqliteRowSource(const QString& path, const QString& tableName)
{
    const QString fileName = QFileInfo(path).fileName();
    try {
        m_impl = std::make_unique<Impl>(path);
    } catch (const SQLite::Exception&) {
        throw err::unrecognizedFormat(fileName);
    }
    m_impl->fileName = fileName;
    m_impl->run([&] {
        const auto table = sqlitefile::tableName(m_impl->db, tableName);
        if (!table)
            throw err::tableNotFound(tableName);
        m_impl->table = *table;
        m_impl->columns.clear();
        for (const QString& column : sqlitefile::columns(m_impl->db, *table))
            m_impl->columns.insert(column.toLower(), column);
    });
}

SqliteRowSource::~SqliteRowSource() = default;

std::vector<qint64> SqliteRowSource::rowKeys()
{
    return m_impl->run([&] {
        std::vector<qint64> keys;
        SQLite::Statement all(m_impl->db, ("SELECT rowid FROM " +
                                           sqlitefile::quoted(m_impl->table) + " ORDER BY rowid")
                                              .toStdString());
        while (all.executeStep())
            keys.push_back(all.getColumn(0).getInt64());
        return keys;
    });
}

NullableText SqliteRowSource::field(qint64 key, const QString& name)
{
    // Only the fields of a room are read, and only those that the table has: a name the table
    // lacks is the unknown-field error, never a text.
    const QString lower = name.toLower();
    const auto column = m_impl->columns.constFind(lower);
    if (column == m_impl->columns.constEnd() ||
        !questtable::fieldNames().contains(name, Qt::CaseInsensitive))
        throw err::itemNotFound();
    return m_impl->run([&]() -> NullableText {
        auto& read = m_impl->reads[lower];
        if (!read) {
            read = std::make_shared<SQLite::Statement>(
                m_impl->db, ("SELECT " + sqlitefile::quoted(*column) + " FROM " +
                             sqlitefile::quoted(m_impl->table) + " WHERE rowid = ?")
                                .toStdString());
        }
        read->reset();
        read->bind(1, static_cast<int64_t>(key));
        // The statement is reset before returning, so no read lock outlives the call.
        struct ResetOnExit
        {
            SQLite::Statement& s;
            ~ResetOnExit() { s.tryReset(); }
        } resetOnExit{*read};
        if (!read->executeStep())
            throw err::noCurrentRecord();
        const SQLite::Column value = read->getColumn(0);
        if (value.isNull())
            return std::nullopt;
        return QString::fromUtf8(static_cast<const char*>(value.getBlob()), value.getBytes());
    });
}

} // namespace virn
