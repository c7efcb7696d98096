#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace virn::lsp {

/// A place in the protocol's terms: line from 0 and character as UTF-16 code units from 0.
struct Position
{
    int line = 0;
    int character = 0;

    bool operator==(const Position&) const = default;
};

/// Where each line of a UTF-8 text starts, to convert byte offsets to the protocol's
/// positions and back. A line ends after "\n" (so "\r\n" too); a position past the end of its
/// line stands at that end, one past the last line at the end of the text.
class LineIndex
{
public:
    LineIndex() = default;
    explicit LineIndex(QByteArrayView text);

    /// Follows the change of bytes [from, to) into `inserted`: the lines before stay, those
    /// after move by the change in length.
    void replace(qsizetype from, qsizetype to, QByteArrayView inserted);

    int lineCount() const { return static_cast<int>(m_starts.size()); }
    qsizetype lineStart(int line) const { return m_starts[size_t(line)]; }
    /// The line holding byte `offset`.
    int lineOf(qsizetype offset) const;

    /// The byte offset of `position` in `text` (the text this index was made of).
    qsizetype offsetOf(QByteArrayView text, Position position) const;
    /// The position of byte `offset`; an offset inside a character counts from its start.
    Position positionOf(QByteArrayView text, qsizetype offset) const;

private:
    std::vector<qsizetype> m_starts{0};
};

/// How many UTF-16 code units the UTF-8 bytes make.
int utf16Length(QByteArrayView bytes);

} // namespace virn::lsp
