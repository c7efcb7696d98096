#include "lineindex.h"

#include <gtest/gtest.h>

using virn::lsp::LineIndex;
using virn::lsp::Position;

TEST(LineIndex, ConvertsByteOffsetsToUtf16PositionsAndBack)
{
    // "ж" is two bytes and one unit, "😀" four bytes and two units (a surrogate pair).
    const QByteArray text = "ab\nжук: 😀x\r\nend";
    const LineIndex lines(text);
    const struct
    {
        const char* name;
        qsizetype offset;
        Position position;
    } cases[] = {
        {"start", 0, {0, 0}},
        {"end of the first line", 2, {0, 2}},
        {"start of a Cyrillic line", 3, {1, 0}},
        {"after one Cyrillic letter", 5, {1, 1}},
        {"before the pair", 11, {1, 5}},
        {"after the pair", 15, {1, 7}},
        {"before CR LF", 16, {1, 8}},
        {"last line", 18, {2, 0}},
        {"end of the text", 21, {2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lines.positionOf(text, c.offset), c.position) << c.name;
        EXPECT_EQ(lines.offsetOf(text, c.position), c.offset) << c.name;
    }
    // Past the end of a line: its end, before the CR LF; past the last line: the text's end.
    EXPECT_EQ(lines.offsetOf(text, {1, 99}), 16);
    EXPECT_EQ(lines.offsetOf(text, {9, 0}), text.size());
    // Inside a character: from its start.
    EXPECT_EQ(lines.positionOf(text, 4), (Position{1, 0}));
    EXPECT_EQ(lines.offsetOf(text, {1, 6}), 11 + 4); // the middle of the pair: after it
}

TEST(LineIndex, FollowsChangesAsAWholeReadingWould)
{
    const struct
    {
        const char* name;
        const char* text;
        qsizetype from, to;
        const char* inserted;
    } cases[] = {
        {"line break inserted", "ab\ncd\nef", 4, 4, "\n"},
        {"lines joined", "ab\ncd\nef", 2, 6, ""},
        {"lines replaced by lines", "a\nb\nc\nd", 1, 5, "\nx\ny\nz\n"},
        {"at the start", "a\nb", 0, 0, "\n\n"},
        {"at the end", "a\nb", 3, 3, "\nc"},
        {"all replaced", "a\nb\n", 0, 4, "q"},
    };
    for (const auto& c : cases) {
        QByteArray text = c.text;
        LineIndex lines(text);
        text.replace(c.from, c.to - c.from, c.inserted);
        lines.replace(c.from, c.to, c.inserted);
        const LineIndex whole(text);
        ASSERT_EQ(lines.lineCount(), whole.lineCount()) << c.name;
        for (int line = 0; line < whole.lineCount(); ++line)
            EXPECT_EQ(lines.lineStart(line), whole.lineStart(line)) << c.name << ", line " << line;
    }
}
