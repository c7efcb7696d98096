#pragma once

#include "jetbytes.h"
#include "memorybudget.h"
#include "pagefile.h"

#include <cstdint>
#include <vector>

namespace virn::jetextract {

/// The long values of a Jet file: memo and OLE values, which a row holds as a header pointing
/// to rows of long value pages. Our own: libmdb's memo reader cuts the value at its bind size,
/// gives a broken value as an empty text, and follows a chain of rows that leads back to itself
/// for ever.
class LongValues
{
public:
    LongValues(PageFile& pages, Budget& budget) : m_pages(pages), m_budget(budget) {}

    /// The value whose 12-byte header is `header`: its length (low 30 bits) and where the data
    /// is (top bits): 0x80 right after the header, 0x40 in one long value row, 0x00 in a chain
    /// of rows, each starting with the pointer to the next. The value lies in a buffer that the
    /// next long value reuses.
    Bytes value(Bytes header);

private:
    // One row of a long value page ("LVAL" where a data page names its table).
    Bytes longValueRow(std::uint32_t pointer);

    PageFile& m_pages;
    Budget& m_budget;
    Bytes m_page;
    std::vector<std::uint8_t> m_value;
};

} // namespace virn::jetextract
