/*
 * The cursor takes the row keys once at Open and then moves an index over them, from -1 (BOF) to
 * the key count (EOF). Every field read fetches the key's row from the RowSource at that moment.
 */
#include "recordset.h"

#include "runtimeerror.h"

namespace virn {

// The cursor type, lock type and options are accepted but ignored; every cursor behaves as a
// read-only keyset.
void Recordset::Open(const QString& source, Connection& activeConnection, int, int, int)
{
    Open(activeConnection.execute(source));
}

void Recordset::Open(std::unique_ptr<RowSource> rows)
{
    // The keys are read through rows before the pointer is moved into m_rows, after which rows is
    // empty.
    m_keys = rows->rowKeys();
    m_rows = std::move(rows);
    m_position = 0;
}

void Recordset::Close()
{
    m_rows.reset();
    m_keys.clear();
    m_position = 0;
}

bool Recordset::Eof() const
{
    return m_position >= static_cast<qint64>(m_keys.size());
}

bool Recordset::Bof() const
{
    // An empty set is at BOF even at position 0, so it is at BOF and EOF together.
    return m_keys.empty() || m_position < 0;
}

void Recordset::MoveFirst()
{
    if (m_keys.empty())
        throw err::noCurrentRecord();
    m_position = 0;
}

void Recordset::Move(qint32 n)
{
    // Move(0) also raises when there is no current row.
    if ((n > 0 && Eof()) || (n < 0 && Bof()) || (n == 0 && (Eof() || Bof())))
        throw err::noCurrentRecord();
    const auto count = static_cast<qint64>(m_keys.size());
    // With 3 rows at index 1, Move(5) clamps to 3 (EOF) and Move(-5) clamps to -1 (BOF).
    m_position = std::clamp<qint64>(m_position + n, -1, count);
}

NullableText Recordset::FieldValue(const QString& name)
{
    if (!m_rows || Eof() || Bof())
        throw err::noCurrentRecord();
    return m_rows->field(m_keys[static_cast<size_t>(m_position)], name);
}

std::vector<NullableText> Recordset::FieldValues(const QStringList& names)
{
    if (!m_rows || Eof() || Bof())
        throw err::noCurrentRecord();
    return m_rows->row(m_keys[static_cast<size_t>(m_position)], names);
}

} // namespace virn
