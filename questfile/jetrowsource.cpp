/*
 * Serves a Jet table to the RowSource interface from memory: the constructor reads the whole table
 * once through jetfile::readTable, keeps its rows and maps each lower-cased column name to its
 * index. Keys are row positions plus one, so rowOf turns a key back into an index and rejects any
 * key outside 1..N. indexesOf resolves names once per call, and valuesOf picks those columns out
 * of a row.
 */
#include "jetrowsource.h"

#include "jetfile.h"
#include "runtimeerror.h"

namespace virn {

JetRowSource::JetRowSource(const QString& path, const QString& tableName)
{
    jetfile::Table table = jetfile::readTable(path, tableName);
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        m_indexes.insert(table.columns.at(i).toLower(), i);
    m_rows = std::move(table.rows);
}

std::vector<qint64> JetRowSource::rowKeys()
{
    std::vector<qint64> keys(m_rows.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<qint64>(i) + 1;
    return keys;
}

const std::vector<NullableText>& JetRowSource::rowOf(qint64 key) const
{
    // Key 0, negative keys and keys past the last row raise no current record; with 3 rows, key 3
    // reads m_rows[2].
    if (key < 1 || static_cast<size_t>(key) > m_rows.size())
        throw err::noCurrentRecord();
    return m_rows[static_cast<size_t>(key) - 1];
}

std::vector<qsizetype> JetRowSource::indexesOf(const QStringList& names) const
{
    std::vector<qsizetype> indexes;
    indexes.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names) {
        const auto column = m_indexes.constFind(name.toLower());
        if (column == m_indexes.constEnd())
            throw err::itemNotFound();
        indexes.push_back(*column);
    }
    return indexes;
}

NullableText JetRowSource::field(qint64 key, const QString& name)
{
    // One name gives a one-element vector, so front() is that field; an unknown name has already
    // thrown in indexesOf.
    return std::move(row(key, QStringList{name}).front());
}

std::vector<NullableText> JetRowSource::row(qint64 key, const QStringList& names)
{
    const auto& row = rowOf(key);
    return valuesOf(row, indexesOf(names));
}

std::vector<KeyedRow> JetRowSource::allRows(const QStringList& names)
{
    const std::vector<qsizetype> indexes = indexesOf(names);
    std::vector<KeyedRow> rows;
    rows.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        rows.push_back({static_cast<qint64>(i) + 1, valuesOf(m_rows[i], indexes)});
    return rows;
}

std::vector<NullableText> JetRowSource::valuesOf(const std::vector<NullableText>& row,
                                                 const std::vector<qsizetype>& indexes)
{
    std::vector<NullableText> values;
    values.reserve(indexes.size());
    for (const qsizetype index : indexes)
        values.push_back(index < static_cast<qsizetype>(row.size()) ? row[size_t(index)]
                                                                    : std::nullopt);
    return values;
}

} // namespace virn
