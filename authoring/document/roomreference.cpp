/*
 * Finds each script statement that names a room, and where it stands in the document.
 * roomReferences rescans each script field from its place in the text. When that scan decodes the
 * same script the reader got, each character keeps its index into the scan, which ScalarSource
 * maps back to document bytes. Walk goes statement by statement, splitting each with partsAt and
 * recursing into a rand's alternatives, and appends every GoTo, End or RandomRoom to one shared
 * vector.
 */
#include "roomreference.h"

#include "command.h"
#include "runtimeerror.h"
#include "scalarsource.h"
#include "textf.h"

#include <algorithm>

namespace virn::document {

namespace {

// A text with, for each character, its index in the script it was taken from.
struct IndexedText
{
    QString text;
    // For each character of `text`, its index in the script; `append` grows both together, so they
    // always have the same size.
    std::vector<qsizetype> at;

    void append(QChar c, qsizetype index)
    {
        text.append(c);
        at.push_back(index);
    }
    // The text without its leading and trailing spaces.
    IndexedText trimmed() const
    {
        // The range found on `text` also cuts `at`, so each kept character keeps its script index.
        const auto [b, e] = trimmedRange(text);
        IndexedText out;
        out.text = text.mid(b, e - b);
        out.at.assign(at.begin() + b, at.begin() + e);
        return out;
    }
    // Whether the characters stand one after another in the script.
    bool contiguous() const
    {
        // Example: indices 4,5,6 are contiguous; 4,6 are not, as for the argument 1"2", whose
        // quote was dropped.
        for (size_t i = 1; i < at.size(); ++i) {
            if (at[i] != at[i - 1] + 1)
                return false;
        }
        // An empty text is never contiguous, so a caller may take front and back.
        return !at.empty();
    }
};

// The command and the argument of the statement that starts at `start`, as statementAt
// reads them, each character with its index.
std::array<IndexedText, 2> partsAt(const IndexedText& script, qsizetype start)
{
    std::array<IndexedText, 2> parts;
    const QString& text = script.text;
    const qsizetype size = text.size();
    // A start past the end yields two empty parts.
    qsizetype i = std::clamp<qsizetype>(start, 0, size);
    while (i < size && text.at(i) == u' ')
        ++i;
    // `k` is the part being filled: the command until the first unquoted space, the argument until
    // a second; so in "%  5" the second space ends the statement and the argument is empty.
    int k = 0;
    while (i < size) {
        const QChar ch = text.at(i);
        if (ch == u';')
            break;
        if (ch == u' ') {
            if (++k == 2)
                break;
            ++i;
            continue;
        }
        if (ch != u'"') {
            parts[static_cast<size_t>(k)].append(ch, script.at[static_cast<size_t>(i)]);
            ++i;
            continue;
        }
        // A quote opens a run kept whole: the next character is taken even if it is a quote, then
        // all up to the next quote, spaces and semicolons included; the quotes themselves are
        // dropped.
        ++i;
        if (i < size) {
            parts[static_cast<size_t>(k)].append(text.at(i), script.at[static_cast<size_t>(i)]);
            ++i;
        }
        while (i < size && text.at(i) != u'"') {
            parts[static_cast<size_t>(k)].append(text.at(i), script.at[static_cast<size_t>(i)]);
            ++i;
        }
        // An unclosed quote ends the statement.
        if (i >= size)
            break;
        ++i;
    }
    return parts;
}

bool allDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Collects one script field's references into a vector owned by the caller; `m_base` carries room
// and field, and `m_source`, when not null, maps script indices to document bytes.
class Walk
{
public:
    Walk(const textform::ScalarSource* source, RoomReference base, std::vector<RoomReference>& out)
        : m_source(source), m_base(std::move(base)), m_out(out)
    {}

    void script(const IndexedText& script, int statement, int depth)
    {
        qsizetype start = 0;
        // At the top level `statement` is 0 and each statement takes the running count; inside a
        // rand alternative every statement takes the rand's own number.
        int number = statement;
        while (true) {
            const auto parts = partsAt(script, start);
            statementOf(parts, statement > 0 ? statement : number, depth);
            const qsizetype next = nextStatementStart(script.text, start);
            // The body runs at least once, so even an empty script is read as one statement.
            if (next >= script.text.size())
                break;
            start = next;
            ++number;
        }
    }

private:
    void statementOf(const std::array<IndexedText, 2>& parts, int number, int depth)
    {
        const IndexedText command = parts[0].trimmed();
        const IndexedText argument = parts[1].trimmed();
        const Command kind = commandOf(command.text);
        if (kind == Command::RandomBranch) {
            // Nesting stops at 16 levels of rand; deeper alternatives add no references.
            if (depth >= 16)
                return;
            // The alternatives: the argument's characters before, between and after commas.
            std::array<IndexedText, 2> alternatives;
            // Only the first two commas split: in "a,b,c" the alternatives are "a" and "b", and
            // "c" is not walked.
            int commas = 0;
            for (qsizetype i = 0; i < argument.text.size() && commas < 2; ++i) {
                if (argument.text.at(i) == u',') {
                    ++commas;
                    continue;
                }
                alternatives[static_cast<size_t>(commas)].append(
                    argument.text.at(i), argument.at[static_cast<size_t>(i)]);
            }
            for (const IndexedText& alternative : alternatives) {
                if (!alternative.text.isEmpty())
                    script(alternative, number, depth + 1);
            }
            return;
        }
        if (kind != Command::GoTo && kind != Command::End && kind != Command::RandomRoom)
            return;
        RoomReference ref = m_base;
        ref.statement = number;
        ref.command = kind;
        ref.text = command.text;
        if (!argument.text.isEmpty())
            ref.text += u' ' + argument.text;
        // The statement's span runs from the lowest to the highest index of its characters;
        // without a source `place` keeps its default.
        std::vector<qsizetype> all = command.at;
        all.insert(all.end(), argument.at.begin(), argument.at.end());
        if (m_source != nullptr && !all.empty()) {
            const auto [first, last] = std::minmax_element(all.begin(), all.end());
            const auto [from, to] = m_source->sourceOf(*first, *last + 1);
            ref.place = {from, to};
        }
        // A rndm's argument is never a target. Example: "% 12" gives target 12, plain; "% 40000"
        // is all digits but over 32767, so plain is cleared.
        if (kind != Command::RandomRoom && allDigits(argument.text)) {
            ref.plain = true;
            bool ok = false;
            ref.target = argument.text.toInt(&ok);
            if (!ok || ref.target > 32767)
                ref.plain = false;
            // The digits must follow one another in the script; `placed` is set even when `plain`
            // was cleared.
            if (m_source != nullptr && argument.contiguous()) {
                const auto [from, to] =
                    m_source->sourceOf(argument.at.front(), argument.at.back() + 1);
                // The digits stand as they are in the text: no escape, no line break.
                if (to - from == argument.text.size()) {
                    ref.placed = true;
                    ref.number = {from, to};
                }
            }
        }
        m_out.push_back(std::move(ref));
    }

    const textform::ScalarSource* m_source;
    RoomReference m_base;
    std::vector<RoomReference>& m_out;
};

// The column of `offset`: its distance in bytes from the start of its line.
qsizetype columnOf(const QByteArray& text, qsizetype offset)
{
    // Example: in "ab\ncd" offset 4 finds the line break at 2 and gives 1; offset 0 gives 0.
    const qsizetype lf = text.lastIndexOf('\n', std::max<qsizetype>(offset - 1, 0));
    return offset - (lf < 0 || offset == 0 ? 0 : lf + 1);
}

} // namespace

std::vector<RoomReference> roomReferences(const QByteArray& text, const ReadText& read)
{
    std::vector<RoomReference> out;
    for (size_t r = 0; r < read.quest.rooms.size() && r < read.places.size(); ++r) {
        const Room& room = read.quest.rooms[r];
        for (int f = 0; f < textform::kFieldCount; ++f) {
            if (!textform::isScriptField(f))
                continue;
            // The room's field list is read at `f + 1`, one past the field's index in `places`.
            const NullableText& value = *room.fields().at(static_cast<size_t>(f) + 1);
            const textform::FieldPlace& place = read.places[r].fields[static_cast<size_t>(f)];
            if (!value || !place.present)
                continue;
            // The script as the scan of its place decodes it: its characters' places are
            // known where that matches the text read (a block's own final line break and its
            // CR LF aside).
            const textform::ScalarSource source = textform::scanScalar(
                text, place.value.begin, columnOf(text, place.key.begin), false, false);
            QString expected = *value;
            expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            QString decoded = source.decoded;
            const bool block = text.mid(place.value.begin, 1) == "!";
            if (block && decoded.endsWith(u'\n') && !expected.endsWith(u'\n'))
                decoded.chop(1);
            // When exact, the scan's own decoding is walked and positions are mapped; otherwise
            // the read value is walked and its references get no `place` or `number`.
            const bool exact = decoded == expected || source.decoded == *value;
            IndexedText script;
            script.text = exact ? source.decoded : *value;
            // Each character's index is its own position; rand alternatives keep these indices.
            for (qsizetype i = 0; i < script.text.size(); ++i)
                script.at.push_back(i);
            RoomReference base;
            base.room = static_cast<int>(r) + 1;
            base.field = f;
            Walk walk(exact ? &source : nullptr, base, out);
            walk.script(script, 0, 0);
        }
    }
    return out;
}

} // namespace virn::document
