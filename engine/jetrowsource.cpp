/*
 * Reads the whole table into memory once, then answers field requests by row position and
 * case-insensitive column name.
 */
#include "jetrowsource.h"

#include "jetfile.h"
#include "runtimeerror.h"

namespace virn {

JetRowSource::JetRowSource(const QString& path, const QString& tableName)
{
    jetfile::Table table = jetfile::readTable(path, tableName);
    // Names are lower-cased here and in field(), so look-up ignores case; of two names differing
    // only in case, the later column's index wins.
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        m_columns.insert(table.columns.at(i).toLower(), i);
    m_rows = std::move(table.rows);
}

std::vector<qint64> JetRowSource::rowKeys()
{
    std::vector<qint64> keys(m_rows.size());
    // A row's key is its scan position, so three rows give keys 0, 1, 2.
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<qint64>(i);
    return keys;
}

NullableText JetRowSource::field(qint64 key, const QString& name)
{
    if (key < 0 || static_cast<size_t>(key) >= m_rows.size())
        throw err::noCurrentRecord();
    const auto column = m_columns.constFind(name.toLower());
    if (column == m_columns.constEnd())
        throw err::itemNotFound();
    const auto& row = m_rows[static_cast<size_t>(key)];
    // A row shorter than the column list reads as null in its missing columns.
    return *column < static_cast<qsizetype>(row.size()) ? row[static_cast<size_t>(*column)]
                                                        : std::nullopt;
}

} // namespace virn
