#include "sqliterowsource.h"

#include "questtable.h"
#include "runtimeerror.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace virn {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Room order: ascending key. The editor reads the rows in the same order.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

} // namespace

struct SqliteRowSource::Impl
{
    Impl(const std::string& path) : db(path, SQLite::OPEN_READONLY, kBusyTimeoutMs)
    {
        // Reading the keys of a large quest walks the whole table: mapping the file saves the
        // copies into the page cache.
        db.exec("PRAGMA mmap_size = 268435456");
    }

    SQLite::Database db;
    QString fileName;
    QString table;
    QHash<QString, std::shared_ptr<SQLite::Statement>> reads;

    [[noreturn]] void fail(const SQLite::Exception& e) const
    {
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_NOTADB)
            throw err::unrecognizedFormat(fileName);
        if (code == SQLITE_CORRUPT)
            throw err::databaseDamaged(fileName);
        throw RuntimeError(3051, QStringLiteral("Не удается прочитать файл «%1»: %2")
                                     .arg(fileName, QString::fromUtf8(e.what())));
    }
};

SqliteRowSource::SqliteRowSource(const QString& path, const QString& tableName)
{
    const QString fileName = QFileInfo(path).fileName();
    try {
        m_impl = std::make_unique<Impl>(QFile::encodeName(path).toStdString());
    } catch (const SQLite::Exception&) {
        throw err::unrecognizedFormat(fileName);
    }
    m_impl->fileName = fileName;
    try {
        SQLite::Statement find(m_impl->db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name = ? COLLATE NOCASE");
        find.bind(1, tableName.toStdString());
        if (!find.executeStep())
            throw err::tableNotFound(tableName);
        m_impl->table = QString::fromStdString(find.getColumn(0).getString());
    } catch (const SQLite::Exception& e) {
        m_impl->fail(e);
    }
}

SqliteRowSource::~SqliteRowSource() = default;

std::vector<qint64> SqliteRowSource::rowKeys()
{
    std::vector<qint64> keys;
    try {
        SQLite::Statement all(
            m_impl->db,
            ("SELECT rowid FROM " + quoted(m_impl->table) + " ORDER BY rowid").toStdString());
        while (all.executeStep())
            keys.push_back(all.getColumn(0).getInt64());
    } catch (const SQLite::Exception& e) {
        m_impl->fail(e);
    }
    return keys;
}

NullableText SqliteRowSource::field(qint64 key, const QString& name)
{
    try {
        auto& read = m_impl->reads[name.toLower()];
        if (!read) {
            if (!questtable::fieldNames().contains(name, Qt::CaseInsensitive))
                throw err::itemNotFound();
            try {
                read = std::make_shared<SQLite::Statement>(
                    m_impl->db, ("SELECT " + quoted(name) + " FROM " + quoted(m_impl->table) +
                                 " WHERE rowid = ?")
                                    .toStdString());
            } catch (const SQLite::Exception&) {
                m_impl->reads.remove(name.toLower());
                throw err::itemNotFound();
            }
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
        const SQLite::Column column = read->getColumn(0);
        if (column.isNull())
            return std::nullopt;
        return QString::fromUtf8(static_cast<const char*>(column.getBlob()), column.getBytes());
    } catch (const SQLite::Exception& e) {
        m_impl->fail(e);
    }
}

} // namespace virn
