#include "unclosedquote.h"

#include <QList>

#include <optional>
#include <vector>

namespace virn::textform {

namespace {

struct Span
{
    int opened = 0;
    int closed = 0;       ///< 0 while the quote is open
    bool asValue = false; ///< opened as a field's value or a list entry, not a line's start
};

// Walks the lines as YAML reads quoted texts, block texts and comments; the rest of a line is
// a plain text, which nothing in it opens.
class QuoteWalk
{
public:
    explicit QuoteWalk(const QByteArray& text) : m_lines(text.split('\n')) {}

    std::vector<Span> spans()
    {
        for (m_line = 1; m_line <= m_lines.size(); ++m_line) {
            m_text = m_lines.at(m_line - 1);
            if (m_text.endsWith('\r'))
                m_text.chop(1);
            qsizetype pos = 0;
            if (m_open) {
                pos = closeQuote(0);
                if (pos >= 0)
                    nodes(valueAfterQuoted(pos), m_keyIndent, true);
                continue;
            }
            pos = indentOf(m_text);
            if (m_blockIndent >= 0) {
                if (pos == m_text.size() || pos > m_blockIndent)
                    continue;
                m_blockIndent = -1;
            }
            if (pos == m_text.size() || m_text.at(pos) == '#')
                continue;
            if (m_text.startsWith("---") || m_text.startsWith("..."))
                continue;
            bool entry = false;
            while (pos < m_text.size() && m_text.at(pos) == '-' &&
                   (pos + 1 == m_text.size() || m_text.at(pos + 1) == ' ')) {
                entry = true;
                pos = skipSpaces(pos + 1);
            }
            nodes(pos, pos, entry);
        }
        return m_spans;
    }

private:
    static qsizetype indentOf(const QByteArray& line)
    {
        qsizetype pos = 0;
        while (pos < line.size() && line.at(pos) == ' ')
            ++pos;
        return pos;
    }

    qsizetype skipSpaces(qsizetype pos) const
    {
        while (pos < m_text.size() && m_text.at(pos) == ' ')
            ++pos;
        return pos;
    }

    // The nodes of a line from `pos`, whose key stands at column `keyIndent`: a key and its
    // value, in turn, until a plain text, a block, a comment or the end of the line.
    void nodes(qsizetype pos, qsizetype keyIndent, bool asValue)
    {
        while (pos >= 0) {
            while (pos < m_text.size() && m_text.at(pos) == '!') {
                while (pos < m_text.size() && m_text.at(pos) != ' ')
                    ++pos;
                pos = skipSpaces(pos);
            }
            if (pos >= m_text.size())
                return;
            const char first = m_text.at(pos);
            if (first == '"' || first == '\'') {
                m_quote = first;
                m_open = true;
                m_keyIndent = keyIndent;
                m_spans.push_back({int(m_line), 0, asValue});
                const qsizetype after = closeQuote(pos + 1);
                if (after < 0)
                    return;
                pos = valueAfterQuoted(after);
                asValue = true;
                continue;
            }
            if (first == '|' || first == '>') {
                m_blockIndent = keyIndent;
                return;
            }
            pos = valueAfterPlain(pos);
            asValue = true;
        }
    }

    // A plain key's value follows its colon and a space (or the end of the line); -1 when the
    // plain text is no key or a comment.
    qsizetype valueAfterPlain(qsizetype pos) const
    {
        if (m_text.at(pos) == '#')
            return -1;
        for (qsizetype i = pos; i < m_text.size(); ++i) {
            if (m_text.at(i) == '#' && i > pos && m_text.at(i - 1) == ' ')
                return -1;
            if (m_text.at(i) == ':' && (i + 1 == m_text.size() || m_text.at(i + 1) == ' '))
                return skipSpaces(i + 1);
        }
        return -1;
    }

    // After a closing quote: a quoted key's value follows its colon; -1 when it was no key.
    qsizetype valueAfterQuoted(qsizetype pos) const
    {
        pos = skipSpaces(pos);
        if (pos < m_text.size() && m_text.at(pos) == ':')
            return skipSpaces(pos + 1);
        return -1;
    }

    // Looks for the closing quote from `pos`; gives the position after it, or -1 while the
    // quote stays open at the end of the line.
    qsizetype closeQuote(qsizetype pos)
    {
        while (pos < m_text.size()) {
            const char c = m_text.at(pos);
            if (m_quote == '"' && c == '\\') {
                pos += 2;
                continue;
            }
            if (c == m_quote) {
                if (m_quote == '\'' && pos + 1 < m_text.size() && m_text.at(pos + 1) == '\'') {
                    pos += 2;
                    continue;
                }
                m_open = false;
                m_spans.back().closed = int(m_line);
                return pos + 1;
            }
            ++pos;
        }
        return -1;
    }

    QList<QByteArray> m_lines;
    QByteArray m_text;
    qsizetype m_line = 0;
    bool m_open = false;
    char m_quote = '"';
    qsizetype m_keyIndent = 0;
    qsizetype m_blockIndent = -1;
    std::vector<Span> m_spans;
};

} // namespace

QuoteSpan unclosedQuote(const QByteArray& text, int failedAt)
{
    const std::vector<Span> spans = QuoteWalk(text).spans();
    std::optional<Span> found;
    for (const Span& span : spans) {
        const bool runsOn = span.closed == 0 || span.closed > span.opened;
        if (!runsOn)
            continue;
        if (failedAt == 0) {
            if (span.closed == 0 && span.asValue)
                found = span;
        } else if (span.opened < failedAt && (span.closed == 0 || span.closed >= failedAt - 1)) {
            found = span;
        }
    }
    return found ? QuoteSpan{found->opened, found->closed} : QuoteSpan{};
}

} // namespace virn::textform
