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

} // namespace virn::jetextract
