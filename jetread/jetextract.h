#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the reader program runs: the table of a Jet file read with libmdb into a message for
// the programs. Free of Qt, so that the program starts fast.
namespace virn::jetextract {

/// Reads table `tableName` (UTF-8, found whatever its case) from the bytes of a Jet file and
/// returns the message (see jetmessage.h): the table, or the number and detail of the error
/// met. With `fields` given, the table keeps only the columns so named (whatever their case):
/// the first, the key, of any type, every other one text; one of another type is damage, and
/// columns not named are left unread whatever their type. Without, every column is read.
std::string extractTable(const void* image, std::size_t size, std::string_view tableName,
                         const std::vector<std::string>& fields = {});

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
