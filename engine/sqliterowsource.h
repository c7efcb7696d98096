#pragma once

#include "rowsource.h"

#include <memory>

namespace virn {

/// The table `name` of a quest file in our own format, opened read-only: nothing is ever
/// written, so no journal or lock file is left behind. A read that meets a writer's lock
/// waits a few seconds before it fails.
class SqliteRowSource : public RowSource
{
public:
    /// Raises 3343 when the file is no database and the table-not-found error without it.
    SqliteRowSource(const QString& path, const QString& tableName);
    ~SqliteRowSource() override;

    std::vector<qint64> rowKeys() override;
    NullableText field(qint64 key, const QString& name) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace virn
