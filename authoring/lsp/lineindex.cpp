/*
 * Keeps the byte offset where each line starts and converts between byte offsets and line and
 * UTF-16 positions, sizing each character by the lead byte of its UTF-8 sequence. replace updates
 * the table after an edit without rescanning the whole text, so offsetOf and positionOf must get
 * the text as it stands after the same edits.
 */
#include "lineindex.h"

#include <algorithm>
#include <cstring>

namespace virn::lsp {

namespace {

// Appends the offset just past each "\n", shifted by base, so "a\nb" with base 10 adds 12; the
// offsets come out in increasing order.
void addLineStarts(QByteArrayView text, qsizetype base, std::vector<qsizetype>& starts)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end;) {
        const void* found = std::memchr(p, '\n', size_t(end - p));
        if (!found)
            break;
        p = static_cast<const char*>(found) + 1;
        starts.push_back(base + (p - begin));
    }
}

// The length in bytes of the UTF-8 sequence that starts with `lead`; a stray byte counts one.
int sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    if (lead >= 0xC0 && lead < 0xE0)
        return 2;
    return 1;
}

} // namespace

// A four-byte sequence is a code point beyond the 16-bit range and takes two UTF-16 units; every
// other sequence, stray bytes included, takes one, and a sequence cut short at the end still
// counts whole.
int utf16Length(QByteArrayView bytes)
{
    int units = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(static_cast<unsigned char>(bytes[i]));
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

LineIndex::LineIndex(QByteArrayView text)
{
    addLineStarts(text, 0, m_starts);
}

void LineIndex::replace(qsizetype from, qsizetype to, QByteArrayView inserted)
{
    const qsizetype delta = inserted.size() - (to - from);
    // Lines starting at from + 1 up to to (inclusive) were inside the replaced bytes.
    const auto first = std::upper_bound(m_starts.begin(), m_starts.end(), from);
    // With from 5, to 9 and starts {0, 6, 10}, first is 6 and last is 10: 6 is erased, 10 moves by
    // delta, and the starts found in inserted take 6's place, so the vector stays sorted.
    const auto last = std::upper_bound(first, m_starts.end(), to);
    std::vector<qsizetype> added;
    addLineStarts(inserted, from, added);
    // The shift happens before erase because erase invalidates last and every iterator after it.
    for (auto it = last; it != m_starts.end(); ++it)
        *it += delta;
    const auto at = m_starts.erase(first, last);
    m_starts.insert(at, added.begin(), added.end());
}

int LineIndex::lineOf(qsizetype offset) const
{
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    // upper_bound finds the first start past the offset and the line is the one before it;
    // m_starts[0] is 0, so no offset of 0 or more gets a line below 0.
    return static_cast<int>(it - m_starts.begin()) - 1;
}

qsizetype LineIndex::offsetOf(QByteArrayView text, Position position) const
{
    if (position.line < 0)
        return 0;
    if (position.line >= lineCount())
        return text.size();
    const qsizetype start = lineStart(position.line);
    qsizetype end =
        position.line + 1 < lineCount() ? lineStart(position.line + 1) - 1 : text.size();
    // The '\r' of a "\r\n" ending is left out of the line, so a character past the line's end
    // stops before it; on the last line end equals the text size and a final '\r' is kept.
    if (end > start && text[end - 1] == '\r' && end < text.size())
        --end;
    qsizetype offset = start;
    int units = 0;
    while (offset < end && units < position.character) {
        const int length = sequenceLength(static_cast<unsigned char>(text[offset]));
        units += length == 4 ? 2 : 1;
        // The min stops a truncated sequence from carrying the offset past the line's end.
        offset = std::min(offset + length, end);
    }
    return offset;
}

Position LineIndex::positionOf(QByteArrayView text, qsizetype offset) const
{
    offset = std::clamp(offset, qsizetype(0), text.size());
    const int line = lineOf(offset);
    const qsizetype start = lineStart(line);
    // Back to the start of the character that the offset falls in.
    while (offset > start && offset < text.size() &&
           (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return {line, utf16Length(text.sliced(start, offset - start))};
}

} // namespace virn::lsp
