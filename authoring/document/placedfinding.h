#pragma once

#include "finding.h"
#include "textformreader.h"

#include <QByteArray>

#include <vector>

// The findings of the check at their places in the quest's text.
namespace virn::document {

using textform::ReadText;
using textform::TextSpan;

/// A finding of check at its exact place in the text: its statement, else its field's value,
/// else its room's entry, else the start of the text.
struct PlacedFinding
{
    authoring::Finding finding;
    TextSpan span;
};

/// The findings (of checkQuest on `read.quest`) at their places.
std::vector<PlacedFinding> placeFindings(const ReadText& read,
                                         const std::vector<authoring::Finding>& findings);

/// Where an offset stands for a reader: line from 1, column from 1 in code points.
struct LineColumn
{
    int line = 1;
    int column = 1;
    friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

/// The line and column of byte `offset` of the UTF-8 `text` (clamped to the text); a CR LF
/// ends a line as a LF does.
LineColumn lineColumn(const QByteArray& text, qsizetype offset);

/// The starts of a text's lines, for the line and column of many offsets: each found by a
/// binary search and a count within its line.
class LineIndex
{
public:
    explicit LineIndex(const QByteArray& text);
    /// As lineColumn(text, offset).
    LineColumn at(qsizetype offset) const;

private:
    const QByteArray& m_text;
    std::vector<qsizetype> m_starts;
};

} // namespace virn::document
