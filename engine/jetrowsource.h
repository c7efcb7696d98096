#pragma once

#include "rowsource.h"

#include <QHash>
#include <QStringList>

namespace virn {

/// The table `name` of a quest file in the older Access format. The file is read whole when
/// the source opens (it is never written: the editor converts such a file before it writes);
/// rows keep the order of a table scan, and fields are found by name whatever the column order.
class JetRowSource : public RowSource
{
public:
    JetRowSource(const QString& path, const QString& tableName);

    std::vector<qint64> rowKeys() override;
    NullableText field(qint64 key, const QString& name) override;

private:
    QHash<QString, qsizetype> m_columns; ///< lower-cased name to index
    std::vector<std::vector<NullableText>> m_rows;
};

} // namespace virn
