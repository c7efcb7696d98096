#pragma once

#include "nullabletext.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace virn {

/// One row as read from a table: its key and its values in the order of the columns asked for.
struct KeyedRow
{
    qint64 key = 0;
    std::vector<NullableText> values;
};

/// Where the rows of one table come from: a quest file of one of the known formats. Fields are
/// named case-insensitively; a name the table lacks raises 3265, a key that is gone 3021.
class RowSource
{
public:
    RowSource() = default;
    virtual ~RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    /// The keys of every row as the table holds them now, in room order.
    virtual std::vector<qint64> rowKeys() = 0;
    /// The named field of the row with `key`, read now.
    virtual NullableText field(qint64 key, const QString& name) = 0;
    /// The named fields of the row with `key`, read now in one read, in the order of `names`.
    virtual std::vector<NullableText> row(qint64 key, const QStringList& names) = 0;
    /// Every row with the named fields, in room order, read in one pass.
    virtual std::vector<KeyedRow> allRows(const QStringList& names) = 0;
};

} // namespace virn
