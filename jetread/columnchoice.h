#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Which columns of a table the reader keeps for the fields that the programs ask for.
namespace virn::jetextract {

/// A column of a table definition, as far as choosing the columns to read goes.
struct ColumnType
{
    std::u16string name;
    int type = 0; ///< libmdb's MDB_TEXT, MDB_MEMO, ...
};

/// The positions, in the table's order, of the columns that extractTable() keeps of `columns`
/// for `fields`. Returns false, with the offending column in `bad`, when one of the fields
/// other than the first is of a type other than text.
bool chooseColumns(const std::vector<ColumnType>& columns, const std::vector<std::string>& fields,
                   std::vector<std::size_t>& chosen, std::u16string& bad);

} // namespace virn::jetextract
