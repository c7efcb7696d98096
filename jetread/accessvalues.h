#pragma once

#include "jetbytes.h"
#include "jettext.h"

#include <cstddef>

// The values of Access columns as text, exactly and whatever the program's locale.
namespace virn::jetextract {

/// The fixed size of a column's values of libmdb type `type` (MDB_BYTE, ...); 0 where the type
/// has none.
std::size_t typeSize(int type);

/// The value `b` of a column of the fixed-size type `type` (every type but yes/no, text, memo
/// and OLE; an unknown type as hex) with `scale` for a decimal, into `out`. `b` holds at least
/// typeSize(type) bytes.
void fixedValue(int type, int scale, Bytes b, Text& out);

/// The bytes as hexadecimal digits, two a byte: how an OLE value is given.
Text hex(Bytes bytes);

} // namespace virn::jetextract
