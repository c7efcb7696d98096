/*
 * Reads memo and OLE values through their 12-byte headers. value() decodes the length and the
 * storage form, then copies the bytes from the header, from one long value row, or from a chain of
 * rows, each found by longValueRow(). Every value is charged to the budget before any copy.
 */
#include "longvalues.h"

#include "jetdamage.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace virn::jetextract {

namespace {

constexpr std::size_t kLongValueHeader = 12;

} // namespace

// One row of a long value page ("LVAL" where a data page names its table).
Bytes LongValues::longValueRow(std::uint32_t pointer)
{
    // The pointer holds the page in its top 24 bits and the row in its low byte: 0x00001203 is row
    // 3 of page 18.
    const std::uint64_t number = pointer >> 8;
    m_page = m_pages.page(number);
    if (m_page[0] != kDataPage || std::memcmp(&m_page[4], "LVAL", 4) != 0)
        damaged(onPage(u"нет длинного значения", number));
    // Only the one entry of the row directory: a page holds many long values.
    const size_t row = pointer & 0xff;
    const size_t count = u16(&m_page[m_pages.rowCountOffset()]);
    const size_t directoryEnd = m_pages.rowCountOffset() + 2 + 2 * count;
    if (row >= count || directoryEnd > m_pages.pageSize())
        damaged(onPage(u"нет длинного значения", number));
    const std::uint16_t raw = u16(&m_page[m_pages.rowCountOffset() + 2 + 2 * row]);
    const size_t start = raw & kRowOffsetMask;
    // Rows fill the page from its end downward, so row 0 ends at the page end and every other row
    // ends where the row before it starts.
    const size_t end = row == 0 ? m_pages.pageSize()
                                : u16(&m_page[m_pages.rowCountOffset() + 2 * row]) & kRowOffsetMask;
    if ((raw & kDeletedRow) || start < directoryEnd || start >= end || end > m_pages.pageSize())
        damaged(onPage(u"нет длинного значения", number));
    return m_page.subspan(start, end - start);
}

Bytes LongValues::value(Bytes header)
{
    const char16_t* const bad = u"неверное длинное значение";
    if (header.size() < kLongValueHeader)
        damaged(bad);
    const std::uint32_t raw = u32(header.data());
    const size_t length = raw & 0x3fffffff;
    // The value is charged at twice its length because the text it may become is UTF-16.
    m_budget.take(2 * length);
    std::vector<std::uint8_t>& value = m_value;
    value.clear();
    // The top two bits choose the form; a raw value of 0x80000005 is five bytes held inline.
    switch (raw >> 30) {
    case 2:
        if (length > header.size() - kLongValueHeader)
            damaged(bad);
        value.assign(header.begin() + kLongValueHeader,
                     header.begin() + ptrdiff_t(kLongValueHeader + length));
        break;
    case 1: {
        const Bytes row = longValueRow(u32(&header[4]));
        if (row.size() < length)
            damaged(bad);
        value.assign(row.begin(), row.begin() + ptrdiff_t(length));
        break;
    }
    case 0: {
        // Each pointer visited is remembered, so a chain that loops back is damage and cannot run
        // forever.
        std::set<std::uint32_t> seen;
        for (std::uint32_t pointer = u32(&header[4]); value.size() < length;) {
            if (pointer == 0 || !seen.insert(pointer).second)
                damaged(bad);
            const Bytes row = longValueRow(pointer);
            if (row.size() < 4)
                damaged(bad);
            pointer = u32(row.data());
            // The last row may hold more than is needed; only enough to reach the length is taken.
            const size_t take = std::min(row.size() - 4, length - value.size());
            value.insert(value.end(), row.begin() + 4, row.begin() + 4 + ptrdiff_t(take));
        }
        break;
    }
    default:
        damaged(bad);
    }
    return value;
}

} // namespace virn::jetextract
