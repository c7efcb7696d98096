/*
 * Places check findings in the quest's text and turns byte offsets into line and column positions.
 * placeOf goes from the finding's room to its field to its statement, and stops at the most exact
 * span the read text records. LineIndex records every line start once, so each offset is found by
 * a binary search plus a count of code points inside its line. lineColumn builds a fresh index for
 * a single offset.
 */
#include "placedfinding.h"

#include <algorithm>

namespace virn::document {

namespace {

// The place of the finding: its statement, its field's value, its room's entry, the start.
TextSpan placeOf(const ReadText& read, const authoring::Finding& finding)
{
    // Rooms are numbered from 1. A finding with no room, or with a room outside the read places,
    // gets the empty default span.
    if (finding.room < 1 || finding.room > static_cast<int>(read.places.size()))
        return {};
    const textform::RoomPlace& room = read.places[static_cast<size_t>(finding.room) - 1];
    // A field name that fieldIndex does not know gives -1, and the finding falls back to the
    // room's entry.
    const int field = textform::fieldIndex(finding.field);
    if (field < 0)
        return room.entry;
    const textform::FieldPlace& place = room.fields[static_cast<size_t>(field)];
    if (!place.present)
        return room.entry;
    // Statements are numbered from 1; a finding without a valid statement number points at the
    // field's whole value.
    if (finding.statement >= 1 && finding.statement <= static_cast<int>(place.statements.size()))
        return place.statements[static_cast<size_t>(finding.statement) - 1];
    return place.value;
}

} // namespace

std::vector<PlacedFinding> placeFindings(const ReadText& read,
                                         const std::vector<authoring::Finding>& findings)
{
    std::vector<PlacedFinding> placed;
    placed.reserve(findings.size());
    for (const authoring::Finding& finding : findings)
        placed.push_back({finding, placeOf(read, finding)});
    return placed;
}

LineColumn lineColumn(const QByteArray& text, qsizetype offset)
{
    return LineIndex(text).at(offset);
}

// A line starts at 0 and after each LF. A CR before the LF stays at the end of the line before, so
// CR LF and LF end lines alike.
LineIndex::LineIndex(const QByteArray& text) : m_text(text)
{
    m_starts.push_back(0);
    for (qsizetype i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1))
        m_starts.push_back(i + 1);
}

LineColumn LineIndex::at(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, m_text.size());
    const auto line = std::upper_bound(m_starts.begin(), m_starts.end(), offset) - 1;
    LineColumn at;
    at.line = static_cast<int>(line - m_starts.begin()) + 1;
    // Only the bytes of this one line before the offset are counted, and the column starts at 1.
    for (qsizetype i = *line; i < offset; ++i) {
        // Every byte but a continuation byte starts a code point.
        if ((static_cast<unsigned char>(m_text[i]) & 0xc0) != 0x80)
            ++at.column;
    }
    return at;
}

} // namespace virn::document
