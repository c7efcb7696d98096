/*
 * Finds where a YAML scalar stands in the source text and decodes it again, keeping for each
 * decoded UTF-16 unit the range of source bytes it came from. scanScalar skips a leading tag or
 * anchor, then hands the text to the Scan method for its style: double-quoted, single-quoted,
 * block or plain. Scan appends units only through append, which keeps decoded, from and to in step
 * at one entry per unit. sourceOf then maps a range of decoded units back to bytes, so a place
 * found in a value can be shown in the text.
 */
#include "scalarsource.h"

#include "textstore.h"

#include <algorithm>

namespace virn::textform {

namespace {

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The length of the line break at `i` (CR LF, LF or CR), 0 if there is none.
qsizetype breakLength(const QByteArray& text, qsizetype i)
{
    if (i >= text.size())
        return 0;
    if (text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return text[i] == '\n' ? 1 : 0;
}

class Scan
{
public:
    // Scan writes straight into the caller's ScalarSource, and both references must outlive it.
    Scan(const QByteArray& text, ScalarSource& out) : m_text(text), m_out(out) {}

    // Appends the UTF-16 units of the code point at `i`; gives its length in bytes.
    qsizetype appendCodePoint(qsizetype i)
    {
        const auto lead = static_cast<unsigned char>(m_text[i]);
        // The length comes from the lead byte alone. A continuation or other low byte counts as
        // one byte, and a sequence cut short by the text's end is shortened. For example, a
        // two-byte Cyrillic letter gives one unit spanning both bytes.
        qsizetype length = 1;
        if (lead >= 0xf0)
            length = 4;
        else if (lead >= 0xe0)
            length = 3;
        else if (lead >= 0xc0)
            length = 2;
        length = std::min(length, m_text.size() - i);
        const QString unit = storedText(m_text.constData() + i, length);
        append(unit, i, i + length);
        return length;
    }

    void append(const QString& units, qsizetype from, qsizetype to)
    {
        // Every unit of the text, including both halves of a surrogate pair, gets the same source
        // range.
        for (const QChar c : units) {
            m_out.decoded.append(c);
            m_out.from.push_back(from);
            m_out.to.push_back(to);
        }
    }

    // Drops the blanks at the end of the decoded text that were read as they stand, down to
    // `floor` units: the trailing white space of a line folded away.
    void dropTrailingBlanks(qsizetype floor)
    {
        while (m_out.decoded.size() > floor) {
            const qsizetype last = m_out.decoded.size() - 1;
            const QChar c = m_out.decoded.at(last);
            // Only a blank whose source is one byte is dropped. An escaped blank spans two bytes
            // and stays.
            if ((c != u' ' && c != u'\t') || m_out.to[last] - m_out.from[last] != 1)
                break;
            m_out.decoded.chop(1);
            m_out.from.pop_back();
            m_out.to.pop_back();
        }
    }

    // At a line break inside a quoted text: folds it (one space, or a line break for each
    // empty line after it) and gives the start of the next line's text.
    qsizetype foldQuoted(qsizetype i, qsizetype lineFloor)
    {
        dropTrailingBlanks(lineFloor);
        const qsizetype breakAt = i;
        i += breakLength(m_text, i);
        // Each line that holds only blanks adds a line feed. A lone break becomes one space that
        // spans from the break through the next line's indentation. For example, "a", an empty
        // line, then "  b" decodes to "a", a line feed, and "b".
        int empty = 0;
        while (true) {
            while (i < m_text.size() && isBlank(m_text[i]))
                ++i;
            if (const qsizetype b = breakLength(m_text, i)) {
                append(QStringLiteral("\n"), i, i + b);
                ++empty;
                i += b;
                continue;
            }
            break;
        }
        if (empty == 0)
            append(QStringLiteral(" "), breakAt, i);
        return i;
    }

    qsizetype doubleQuoted(qsizetype i)
    {
        // The scan starts at the opening quote and returns the offset past the closing one, or the
        // text's end if the quote never closes. lineFloor keeps dropTrailingBlanks from removing
        // blanks of an earlier line.
        ++i;
        qsizetype lineFloor = m_out.decoded.size();
        while (i < m_text.size()) {
            const char c = m_text[i];
            if (c == '"')
                return i + 1;
            if (isBreak(c)) {
                i = foldQuoted(i, lineFloor);
                lineFloor = m_out.decoded.size();
                continue;
            }
            if (c != '\\') {
                i += appendCodePoint(i);
                continue;
            }
            i = escape(i);
        }
        return i;
    }

    qsizetype escape(qsizetype i)
    {
        const qsizetype at = i;
        // A backslash at the text's end ends the scan. A backslash before a line break joins the
        // lines with nothing between them and skips the next line's leading blanks.
        if (i + 1 >= m_text.size())
            return m_text.size();
        const char e = m_text[i + 1];
        if (const qsizetype b = breakLength(m_text, i + 1)) {
            i += 1 + b;
            while (i < m_text.size() && isBlank(m_text[i]))
                ++i;
            return i;
        }
        static const char simple[] = "0\0a\ab\bt\tn\nv\vf\fr\re\x1b\"\"//\\\\";
        // The table is read two bytes at a time: an escape letter, then the character it stands
        // for. The bound leaves out the string's terminator. A backslash followed by a tab
        // character is read as the "t" escape.
        for (size_t k = 0; k + 1 < sizeof(simple); k += 2) {
            if (simple[k] == e || (e == '\t' && simple[k] == 't')) {
                append(QString(QChar(static_cast<unsigned char>(simple[k + 1]))), at, at + 2);
                return at + 2;
            }
        }
        if (e == ' ') {
            append(QStringLiteral(" "), at, at + 2);
            return at + 2;
        }
        const struct
        {
            char letter;
            char32_t code;
        } named[] = {{'N', 0x85}, {'_', 0xa0}, {'L', 0x2028}, {'P', 0x2029}};
        for (const auto& n : named) {
            if (n.letter == e) {
                append(QString::fromUcs4(&n.code, 1), at, at + 2);
                return at + 2;
            }
        }
        const int digits = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
        if (digits == 0 || at + 2 + digits > m_text.size())
            return at + 2;
        bool ok = false;
        const auto code = static_cast<char32_t>(m_text.mid(at + 2, digits).toUInt(&ok, 16));
        if (ok)
            append(QString::fromUcs4(&code, 1), at, at + 2 + digits);
        return at + 2 + digits;
    }

    qsizetype singleQuoted(qsizetype i)
    {
        ++i;
        qsizetype lineFloor = m_out.decoded.size();
        while (i < m_text.size()) {
            const char c = m_text[i];
            if (c == '\'') {
                // A doubled quote stands for one quote and spans both bytes. A single quote closes
                // the text.
                if (i + 1 < m_text.size() && m_text[i + 1] == '\'') {
                    append(QStringLiteral("'"), i, i + 2);
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            if (isBreak(c)) {
                i = foldQuoted(i, lineFloor);
                lineFloor = m_out.decoded.size();
                continue;
            }
            i += appendCodePoint(i);
        }
        return i;
    }

    // The indentation of the line that starts at `i`, and whether it holds only blanks.
    std::pair<qsizetype, bool> indentOf(qsizetype i) const
    {
        // Only spaces count toward the indentation. Tabs after them are skipped only to judge
        // whether the line is blank.
        qsizetype n = 0;
        while (i + n < m_text.size() && m_text[i + n] == ' ')
            ++n;
        qsizetype j = i + n;
        while (j < m_text.size() && isBlank(m_text[j]))
            ++j;
        return {n, j >= m_text.size() || isBreak(m_text[j])};
    }

    qsizetype lineEnd(qsizetype i) const
    {
        while (i < m_text.size() && !isBreak(m_text[i]))
            ++i;
        return i;
    }

    qsizetype plain(qsizetype i, qsizetype parentColumn, bool key, bool flow)
    {
        // A "#" after a blank starts a comment, and ": " ends a key or a flow value. In flow
        // style, commas and brackets also end the text. Keys and flow values never go past one
        // line.
        qsizetype end = i;
        bool first = true;
        while (true) {
            qsizetype j = i;
            qsizetype textEnd = i;
            while (j < m_text.size() && !isBreak(m_text[j])) {
                const char c = m_text[j];
                if (c == '#' && j > 0 && isBlank(m_text[j - 1]))
                    break;
                const bool followedByBlank =
                    j + 1 >= m_text.size() || isBlank(m_text[j + 1]) || isBreak(m_text[j + 1]);
                if (c == ':' && (key || flow) && followedByBlank)
                    break;
                if (flow && (c == ',' || c == '[' || c == ']' || c == '{' || c == '}'))
                    break;
                j += appendCodePoint(j);
                if (!isBlank(c))
                    textEnd = j;
            }
            // Each line's trailing blanks are dropped from the decoded text, and end stays at the
            // last non-blank byte, so the span excludes them.
            dropTrailingBlanks(0);
            if (textEnd > i || first)
                end = std::max(end, textEnd);
            first = false;
            if (key || flow || j >= m_text.size() || !isBreak(m_text[j]))
                return end;
            // A continuation line: indented deeper than the keys, not a comment.
            qsizetype next = j + breakLength(m_text, j);
            // With no blank lines between, the break folds to one space, and n blank lines give n
            // line feeds. The next line continues the text only if it is indented deeper than
            // parentColumn and is not a comment. For example, a value under a key at column 2
            // continues on a line indented 4.
            int empty = 0;
            while (next < m_text.size()) {
                const auto [indent, blank] = indentOf(next);
                if (!blank)
                    break;
                ++empty;
                next = lineEnd(next);
                next += breakLength(m_text, next);
            }
            const auto [indent, blank] = indentOf(next);
            qsizetype content = next + indent;
            while (content < m_text.size() && isBlank(m_text[content]))
                ++content;
            if (blank || indent <= parentColumn || content >= m_text.size() ||
                m_text[content] == '#')
                return end;
            if (empty == 0)
                append(QStringLiteral(" "), j, content);
            for (int e = 0; e < empty; ++e)
                append(QStringLiteral("\n"), j, content);
            i = content;
        }
    }

    qsizetype block(qsizetype i, qsizetype parentColumn)
    {
        // A "+" or "-" in the header sets chomping. A digit sets the indentation relative to
        // parentColumn; without one, the first non-blank line sets it. Content not indented deeper
        // than parentColumn leaves the block empty, ending after its header.
        const bool folded = m_text[i] == '>';
        ++i;
        char chomp = ' ';
        qsizetype explicitIndent = 0;
        while (i < m_text.size() && !isBreak(m_text[i]) && !isBlank(m_text[i])) {
            const char c = m_text[i];
            if (c == '+' || c == '-')
                chomp = c;
            else if (c >= '1' && c <= '9')
                explicitIndent = c - '0';
            ++i;
        }
        qsizetype end = i;
        i = lineEnd(i);
        i += breakLength(m_text, i);
        qsizetype indent =
            explicitIndent > 0 ? std::max<qsizetype>(parentColumn, 0) + explicitIndent : 0;
        if (indent == 0) {
            for (qsizetype probe = i; probe < m_text.size();) {
                const auto [n, blank] = indentOf(probe);
                if (!blank) {
                    indent = n;
                    break;
                }
                probe = lineEnd(probe);
                probe += breakLength(m_text, probe);
            }
        }
        if (indent <= parentColumn)
            return end;
        qsizetype pendingBreaks = 0; // line breaks read but not yet decoded
        qsizetype breakFrom = 0;
        qsizetype breakTo = 0;
        bool seenText = false;
        bool lastMoreIndented = false;
        while (i < m_text.size()) {
            const auto [n, blank] = indentOf(i);
            // A non-blank line indented less than the block ends it. Blank lines only add pending
            // breaks.
            if (!blank && n < indent)
                break;
            const qsizetype eol = lineEnd(i);
            const qsizetype b = breakLength(m_text, eol);
            if (blank) {
                ++pendingBreaks;
                if (pendingBreaks == 1)
                    breakFrom = eol;
                breakTo = eol + b;
                i = eol + b;
                continue;
            }
            const bool moreIndented = isBlank(m_text[i + indent]);
            // In a folded block, one break between two lines that are not more indented becomes a
            // space, and of several breaks the first is dropped. A literal block, or a
            // more-indented line, keeps every break. For example, folded "a", an empty line, then
            // "b" gives "a", one line feed, "b".
            if (seenText) {
                if (folded && pendingBreaks == 1 && !moreIndented && !lastMoreIndented)
                    append(QStringLiteral(" "), breakFrom, breakTo);
                else
                    for (qsizetype k = 0;
                         k < pendingBreaks - (folded && !moreIndented && !lastMoreIndented ? 1 : 0);
                         ++k)
                        append(QStringLiteral("\n"), breakFrom, breakTo);
            } else {
                // Breaks before the first text line are leading empty lines and are all kept.
                for (qsizetype k = 0; k < pendingBreaks; ++k)
                    append(QStringLiteral("\n"), breakFrom, breakTo);
            }
            // The line's text is taken after the block's indentation, so any deeper indentation
            // stays as spaces.
            for (qsizetype k = i + indent; k < eol;)
                k += appendCodePoint(k);
            end = eol;
            seenText = true;
            lastMoreIndented = moreIndented;
            pendingBreaks = b > 0 ? 1 : 0;
            breakFrom = eol;
            breakTo = eol + b;
            i = eol + b;
        }
        // Keep chomping ("+") keeps every trailing break, and no indicator keeps one break after
        // text. Trailing breaks never move end, which stays at the last text line's end.
        if (chomp == '+') {
            for (qsizetype k = 0; k < pendingBreaks; ++k)
                append(QStringLiteral("\n"), breakFrom, breakTo);
        } else if (chomp == ' ' && seenText && pendingBreaks > 0) {
            append(QStringLiteral("\n"), breakFrom, breakTo);
        }
        return end;
    }

private:
    const QByteArray& m_text;
    ScalarSource& m_out;
};

} // namespace

std::pair<qsizetype, qsizetype> ScalarSource::sourceOf(qsizetype first, qsizetype last) const
{
    // The unit range is clamped into the decoded text. An empty range gives an empty span at its
    // unit's source, or at contentEnd past the last unit. For example, units 2 to 5 give from[2]
    // to to[4].
    const auto size = static_cast<qsizetype>(from.size());
    first = std::clamp<qsizetype>(first, 0, size);
    last = std::clamp<qsizetype>(last, first, size);
    if (first == last) {
        const qsizetype at = first < size ? from[static_cast<size_t>(first)] : contentEnd;
        return {at, at};
    }
    return {from[static_cast<size_t>(first)], to[static_cast<size_t>(last - 1)]};
}

ScalarSource scanScalar(const QByteArray& text, qsizetype start, qsizetype parentColumn, bool key,
                        bool flow)
{
    ScalarSource out;
    start = std::clamp<qsizetype>(start, 0, text.size());
    out.begin = start;
    Scan scan(text, out);
    qsizetype i = start;
    // A tag or an anchor before the text itself.
    while (i < text.size() && (text[i] == '!' || text[i] == '&')) {
        while (i < text.size() && !isBlank(text[i]) && !isBreak(text[i]))
            ++i;
        while (i < text.size() && isBlank(text[i]))
            ++i;
    }
    // Only a tag or an anchor runs to the text's end, so the value is empty at that point.
    if (i >= text.size()) {
        out.end = out.contentEnd = i;
        return out;
    }
    const char c = text[i];
    if (c == '"') {
        out.end = scan.doubleQuoted(i);
        // contentEnd sits just before the closing quote, and never before the first content byte.
        out.contentEnd = std::max(i + 1, out.end - 1);
    } else if (c == '\'') {
        out.end = scan.singleQuoted(i);
        out.contentEnd = std::max(i + 1, out.end - 1);
    } else if ((c == '|' || c == '>') && !key && !flow) {
        out.end = scan.block(i, parentColumn);
        out.contentEnd = out.end;
    } else {
        out.end = scan.plain(i, parentColumn, key, flow);
        out.contentEnd = out.end;
    }
    // Both ends are clamped so end never falls before start and contentEnd lies between them.
    out.end = std::clamp(out.end, start, text.size());
    out.contentEnd = std::clamp(out.contentEnd, start, out.end);
    return out;
}

} // namespace virn::textform
