#pragma once

#include "rowsource.h"
#include "sqlitefile.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <span>

namespace virn {

/// The table `name` of a quest file in our own format, opened read-only: nothing is ever
/// written, so no journal or lock file is left behind. A read that meets a writer's lock
/// waits a few seconds before it fails. Only the fields of a room are read.
class SqliteRowSource : public RowSource
{
public:
    /// One field of a row as the file holds it, valid only while the row is visited.
    struct RawField
    {
        bool isNull = false;
        bool isInteger = false; ///< stored as a whole number: `integer`, and no bytes
        qint64 integer = 0;
        const char* bytes = nullptr; ///< the value as text, UTF-8; not terminated
        int size = 0;
    };
    /// Gets a row's key and its fields.
    using RowVisitor = std::function<void(qint64 key, std::span<const RawField> fields)>;

    /// Raises 3343 when the file is no database and the table-not-found error without it.
    /// `access` says how a failure of the database library is reported.
    SqliteRowSource(const QString& path, const QString& tableName,
                    sqlitefile::Access access = sqlitefile::Access::Reading);
    ~SqliteRowSource() override;

    std::vector<qint64> rowKeys() override;
    NullableText field(qint64 key, const QString& name) override;
    std::vector<NullableText> row(qint64 key, const QStringList& names) override;
    std::vector<KeyedRow> allRows(const QStringList& names) override;

    /// Every row with the named fields, in room order, read in one pass inside one read and
    /// handed to `visit` as the file holds them: nothing is copied out for a field that is not
    /// wanted. A field named in `presenceOnly` is read only as null or not (no bytes). `begin`
    /// gets the number of rows before the first; when the read has to start again after a
    /// writer's interrupted write was undone, `begin` is called again and the rows come again.
    void scanRows(const QStringList& names, const QStringList& presenceOnly,
                  const std::function<void(qint64 rowCount)>& begin, const RowVisitor& visit);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace virn
