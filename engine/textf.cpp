#include "textf.h"

#include "runtimeerror.h"

#include <algorithm>
#include <limits>

namespace virn {

namespace {

constexpr char16_t kSemicolon = u';';
constexpr char16_t kSpace = u' ';
constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

// Counts one more separator on a 16-bit counter, as the script functions do.
void countUp(qint16& counter)
{
    if (counter == std::numeric_limits<qint16>::max())
        throw err::overflow();
    ++counter;
}

// The index just behind the n-th semicolon (n > 0), or `size` when there are fewer. Blocks
// of characters without enough semicolons are skipped after counting them in one pass,
// which keeps the rescans from the start cheap.
qsizetype startOfStatement(const char16_t* text, qsizetype size, qint16 n)
{
    constexpr qsizetype kBlock = 64;
    qsizetype seen = 0;
    qsizetype i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        qsizetype inBlock = 0;
        for (qsizetype j = 0; j < kBlock; ++j)
            inBlock += text[i + j] == kSemicolon;
        if (seen + inBlock >= n)
            break;
        seen += inBlock;
    }
    for (; i < size; ++i) {
        if (text[i] == kSemicolon && ++seen == n)
            return i + 1;
    }
    return size;
}

// Appends `size` characters to a part, in the memory it already has when that is enough.
void appendTo(QString& part, const char16_t* from, qsizetype size)
{
    if (size == 0)
        return;
    const qsizetype before = part.size();
    part.resize(before + size);
    std::copy_n(from, size, reinterpret_cast<char16_t*>(part.data()) + before);
}

} // namespace

qint16 CountSeparators(const QString& script)
{
    qint16 count = 0;
    for (const QChar ch : script) {
        if (ch == kSemicolon)
            countUp(count);
    }
    return count;
}

StatementParts ParseStatement(qint16 n, const QString& script)
{
    const auto* text = reinterpret_cast<const char16_t*>(script.constData());
    const qsizetype size = script.size();
    qsizetype start = 0;
    if (n < 0)
        start = size;
    else if (n > 0 && size > 0)
        start = startOfStatement(text, size, n);
    return statementAt(script, start);
}

StatementParts statementAt(const QString& script, qsizetype start)
{
    StatementParts parts;
    statementAt(script, start, parts);
    return parts;
}

void statementAt(const QString& script, qsizetype start, StatementParts& parts)
{
    for (QString& part : parts) {
        // A text of its own keeps its memory; a shared one starts afresh.
        if (part.isEmpty())
            continue;
        if (part.isDetached())
            part.resize(0);
        else
            part = QString();
    }
    const auto* text = reinterpret_cast<const char16_t*>(script.constData());
    const qsizetype size = script.size();

    qsizetype i = std::clamp<qsizetype>(start, 0, size);
    while (i < size && text[i] == kSpace)
        ++i;

    int k = 0;
    while (i < size) {
        const char16_t ch = text[i];
        if (ch == kSemicolon)
            break;
        if (ch == kSpace) {
            if (++k == 2)
                break;
            ++i;
            continue;
        }
        if (ch != kQuote) {
            // A run of plain characters goes in whole: one allocation for a word, not one
            // growth step per character.
            const qsizetype begin = i;
            while (i < size && text[i] != kSemicolon && text[i] != kSpace && text[i] != kQuote)
                ++i;
            appendTo(parts[k], text + begin, i - begin);
            continue;
        }
        // A quoted text: the character after the opening quote is taken whatever it is,
        // then everything up to the closing quote.
        ++i;
        const qsizetype begin = i;
        if (i < size)
            ++i;
        while (i < size && text[i] != kQuote)
            ++i;
        appendTo(parts[k], text + begin, i - begin);
        if (i >= size)
            break;
        ++i;
    }
}

qsizetype nextStatementStart(const QString& script, qsizetype start)
{
    const qsizetype size = script.size();
    const qsizetype semicolon =
        script.indexOf(QChar(kSemicolon), std::clamp<qsizetype>(start, 0, size));
    return semicolon < 0 ? size : semicolon + 1;
}

Alternatives SplitAlternatives(const QString& text)
{
    Alternatives alternatives;
    qint16 commas = 0;
    for (const QChar ch : text) {
        if (ch == kComma) {
            countUp(commas);
            continue;
        }
        if (commas >= 2)
            throw err::subscriptOutOfRange();
        alternatives[static_cast<size_t>(commas)].append(ch);
    }
    return alternatives;
}

} // namespace virn
