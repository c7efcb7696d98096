#pragma once

#include "rowsource.h"
#include "sqlitefile.h"

#include <memory>

namespace virn {

/// The table `name` of a quest file in our own format, opened read-only: nothing is ever
/// written, so no journal or lock file is left behind. A read that meets a writer's lock
/// waits a few seconds before it fails. Only the fields of a room are read.
class SqliteRowSource : public RowSource
{
public:
    /// Raises 3343 when the file is no database and the table-not-found error without it.
    /// `access` says how a failure of the database library is reported.
    SqliteRowSource(const QString& path, const QString& tableName,
                    sqlitefile::Access access = sqlitefile::Access::Reading);
    ~SqliteRowSource() override;

    std::vector<qint64> rowKeys() override;
    NullableText field(qint64 key, const QString& name) override;
    std::vector<NullableText> row(qint64 key, const QStringList& names) override;
    std::vector<KeyedRow> allRows(const QStringList& names) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace virn
