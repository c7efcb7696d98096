#pragma once

#include "rowsource.h"

#include <QHash>
#include <QStringList>

namespace virn {

/// The table `name` of a quest file in the older Access format. The file is read whole when
/// the source opens (it is never written: the editor converts such a file before it writes);
/// rows keep the order of a table scan, and their keys are their numbers from 1, as a new
/// file of our own would number them. Fields are found by name whatever the column order.
class JetRowSource : public RowSource
{
public:
    JetRowSource(const QString& path, const QString& tableName);

    std::vector<qint64> rowKeys() override;
    NullableText field(qint64 key, const QString& name) override;
    std::vector<NullableText> row(qint64 key, const QStringList& names) override;
    std::vector<KeyedRow> allRows(const QStringList& names) override;

private:
    const std::vector<NullableText>& rowOf(qint64 key) const;
    std::vector<qsizetype> indexesOf(const QStringList& names) const;
    /// The values of `row` at `indexes`; a column beyond the row is null.
    static std::vector<NullableText> valuesOf(const std::vector<NullableText>& row,
                                              const std::vector<qsizetype>& indexes);

    QHash<QString, qsizetype> m_indexes; ///< lower-cased name to index
    std::vector<std::vector<NullableText>> m_rows;
};

} // namespace virn
