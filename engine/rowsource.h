#pragma once

#include "nullabletext.h"

#include <QString>

#include <vector>

namespace virn {

/// Where the rows of one table come from: a quest file of one of the known formats.
class RowSource
{
public:
    RowSource() = default;
    virtual ~RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    /// The keys of every row as the table holds them now, in room order.
    virtual std::vector<qint64> rowKeys() = 0;
    /// The named field of the row with `key`, read now; raises 3021 when the row is gone.
    virtual NullableText field(qint64 key, const QString& name) = 0;
};

} // namespace virn
