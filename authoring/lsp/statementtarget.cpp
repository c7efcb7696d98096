/*
 * Finds where a room's scripts name other rooms, reading the raw bytes at the statement places
 * that the analysis reader recorded. referencesOf walks the script fields of one room and parses
 * each statement into GoTo, End, rand-alternative or rndm references; referenceAt picks the one
 * under a cursor; referencesTo starts from the room graph's exits into a target and maps each back
 * to the statements of the matching field in the source room. The spans index `text` directly, so
 * the text passed in has to be the one the analysis read.
 */
#include "statementtarget.h"

#include "command.h"
#include "numbertext.h"
#include "runtimeerror.h"

#include <algorithm>
#include <cstring>

namespace virn::lsp {

namespace {

constexpr int kFirstScriptField = 6; // d1; d2..d4 follow, dthing is the last field

// Source 0 maps to the last field; source n maps to kFirstScriptField + n − 1, so source 1 gives
// field 6 and source 4 gives field 9.
int fieldOfSource(int source)
{
    return source == 0 ? textform::kFieldCount - 1 : kFirstScriptField + source - 1;
}

bool isSpace(char c)
{
    // Only the space character separates words; a tab belongs to the word it touches.
    return c == ' ';
}

// The first word of `bytes` from `at` on, spaces before it skipped:
//   word -> ' '* (char - ' ' - stop)+
TextSpan wordAt(const QByteArray& text, qsizetype at, qsizetype end, const char* stops = "")
{
    // Stop characters are skipped before the word just as spaces are, and they also end it. With
    // stops "\"", the text ` "% 12"` yields the word `%`.
    while (at < end && (isSpace(text[at]) || std::strchr(stops, text[at])))
        ++at;
    qsizetype last = at;
    while (last < end && !isSpace(text[last]) && !std::strchr(stops, text[last]))
        ++last;
    return {at, last};
}

Command commandIn(const QByteArray& text, TextSpan word)
{
    return commandOf(QString::fromUtf8(text.constData() + word.begin, word.size()));
}

std::optional<int> roomNumber(const QByteArray& text, TextSpan word)
{
    // An empty word, or a word that textToInteger rejects by throwing, gives no number, so that
    // statement yields no reference.
    if (word.size() == 0)
        return std::nullopt;
    try {
        return textToInteger(QString::fromUtf8(text.constData() + word.begin, word.size()));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// A "%" or "end" statement (or alternative) whose command is `word`, its number after it.
void addGoTo(const QByteArray& text, TextSpan word, qsizetype end, ReferenceKind kind,
             RoomReference base, std::vector<RoomReference>& found, const char* stops)
{
    // Inside a rand the stops include the comma, so in `% 3,end 4` the number read after `%` is
    // `3`.
    const TextSpan number = wordAt(text, word.end, end, stops);
    if (const auto target = roomNumber(text, number)) {
        // `base` is a copy, so the filled reference keeps the room, field and statement the caller
        // set.
        base.kind = kind;
        base.number = number;
        base.target = *target;
        found.push_back(base);
    }
}

// The references of one statement, its place as the reader found it:
//   statement -> command ' '+ argument ...
//   rand-argument -> '"'? alternative (',' alternative)? '"'?
void addStatement(const QByteArray& text, TextSpan statement, RoomReference base,
                  std::vector<RoomReference>& found)
{
    const TextSpan word = wordAt(text, statement.begin, statement.end, "\"");
    const Command command = commandIn(text, word);
    if (command == Command::GoTo || command == Command::End) {
        addGoTo(text, word, statement.end,
                command == Command::End ? ReferenceKind::End : ReferenceKind::GoTo, base, found,
                "\"");
    } else if (command == Command::RandomRoom) {
        base.kind = ReferenceKind::RandomRoom;
        // A rndm reference spans from its command to the end of its argument, so a cursor on
        // either word finds it; it has no single target.
        base.number = {word.begin, wordAt(text, word.end, statement.end, "\"").end};
        base.target = 0;
        found.push_back(base);
    } else if (command == Command::RandomBranch) {
        qsizetype at = word.end;
        // At most two alternatives are read; any text after a second comma is ignored. `at = comma
        // + 1` moves past the comma.
        for (int alternative = 0; alternative < 2 && at < statement.end; ++alternative) {
            qsizetype comma = at;
            while (comma < statement.end && text[comma] != ',')
                ++comma;
            const TextSpan inner = wordAt(text, at, comma, "\"");
            const Command innerCommand = commandIn(text, inner);
            if (innerCommand == Command::GoTo || innerCommand == Command::End)
                addGoTo(text, inner, comma, ReferenceKind::RandomAlternative, base, found, "\",");
            at = comma + 1;
        }
    }
}

} // namespace

std::vector<int> targetsOf(const RoomReference& reference)
{
    if (reference.kind == ReferenceKind::RandomRoom)
        return {1, 2};
    return {reference.target};
}

std::vector<RoomReference> referencesOf(const QByteArray& text, const QuestAnalysis& analysis,
                                        int room)
{
    std::vector<RoomReference> found;
    const auto& places = analysis.read().places;
    // A room outside 1..count of the places read gives no references.
    if (room < 1 || size_t(room) > places.size())
        return found;
    const textform::RoomPlace& place = places[size_t(room - 1)];
    for (int field = 0; field < textform::kFieldCount; ++field) {
        if (!textform::isScriptField(field))
            continue;
        const textform::FieldPlace& fieldPlace = place.fields[size_t(field)];
        for (size_t k = 0; k < fieldPlace.statements.size(); ++k) {
            RoomReference base;
            base.room = room;
            base.field = field;
            base.statement = int(k + 1);
            base.number = fieldPlace.statements[k];
            addStatement(text, fieldPlace.statements[k], base, found);
        }
    }
    return found;
}

std::optional<RoomReference> referenceAt(const QByteArray& text, const QuestAnalysis& analysis,
                                         qsizetype offset)
{
    // Both ends of the span count: a number at [10, 12) matches offsets 10, 11 and 12, so a cursor
    // right after the last digit still finds it.
    for (const RoomReference& reference : referencesOf(text, analysis, analysis.roomAt(offset))) {
        if (offset >= reference.number.begin && offset <= reference.number.end)
            return reference;
    }
    return std::nullopt;
}

std::vector<RoomReference> referencesTo(const QByteArray& text, const QuestAnalysis& analysis,
                                        int target)
{
    std::vector<RoomReference> found;
    const authoring::RoomGraph& graph = analysis.graph();
    const int count = analysis.quest().roomCount();
    // A graph whose exitStart does not hold count + 1 entries does not match the quest's rooms,
    // and nothing is returned.
    if (target < 1 || target > count || graph.exitStart.size() != size_t(count) + 1)
        return found;
    for (const authoring::Exit& exit : graph.allExits) {
        if (exit.to != target)
            continue;
        // One place per statement: the exits of a script list each way it can end.
        const int field = fieldOfSource(exit.source);
        const std::vector<RoomReference> inRoom = referencesOf(text, analysis, exit.from);
        for (const RoomReference& reference : inRoom) {
            const std::vector<int> targets = targetsOf(reference);
            if (reference.field != field ||
                std::find(targets.begin(), targets.end(), target) == targets.end())
                continue;
            // Several exits of one statement, one for each way it can end, lead back to the same
            // number span; it is listed only once.
            const bool known = std::any_of(found.begin(), found.end(), [&](const RoomReference& r) {
                return r.number == reference.number;
            });
            if (!known)
                found.push_back(reference);
        }
    }
    return found;
}

} // namespace virn::lsp
