#pragma once

#include "connection.h"
#include "nullabletext.h"

#include <memory>
#include <vector>

namespace virn {

/// A keyset cursor: the set and order of the rows are fixed when it opens, while each field
/// is read from the file when it is asked for, so a change to an existing row shows at once
/// and a row deleted meanwhile gives the no-current-record error.
class Recordset
{
public:
    static constexpr int kKeyset = 1;
    static constexpr int kReadOnly = 1;

    /// Runs `source` on the open connection; afterwards the cursor stands on the first row,
    /// or at BOF and EOF when there is none.
    void Open(const QString& source, Connection& activeConnection, int cursorType = kKeyset,
              int lockType = kReadOnly, int options = -1);
    /// Opens the cursor over `rows` as over the rows of a query.
    void Open(std::unique_ptr<RowSource> rows);
    void Close();

    bool Eof() const;
    bool Bof() const;
    /// Raises 3021 on an empty table.
    void MoveFirst();
    /// Moves n rows; passing either end leaves EOF or BOF. Raises 3021 for a move forward
    /// at EOF or backward at BOF.
    void Move(qint32 n);
    /// Raises 3021 without a current row.
    NullableText FieldValue(const QString& name);
    /// The named fields of the current row, read in one read, in the order of `names`.
    /// Raises 3021 without a current row.
    std::vector<NullableText> FieldValues(const QStringList& names);
    /// The index of the current row from 0: -1 at BOF, the number of rows at EOF.
    qint64 position() const { return Bof() && !m_keys.empty() ? -1 : m_position; }

private:
    std::unique_ptr<RowSource> m_rows;
    std::vector<qint64> m_keys;
    qint64 m_position = 0; ///< -1 is BOF, m_keys.size() is EOF
};

} // namespace virn
