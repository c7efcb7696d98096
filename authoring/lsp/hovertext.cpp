/*
 * Builds the Russian hover of a quest's text: over a room reference in a script it shows the room
 * named, and over a room entry's first line it shows how many statements lead there and whether
 * room 1 reaches it. roomText and roomHeading format a room with its title, the start of its story
 * and the analysis's findings for it.
 */
#include "hovertext.h"

#include "check.h"
#include "roomcount.h"
#include "statementtarget.h"

namespace virn::lsp {

namespace {

constexpr qsizetype kStoryStart = 160;

QString storyStart(const Room& room)
{
    // Line breaks and runs of spaces collapse to single spaces; a room with no story gives an
    // empty text.
    QString story = room.hist.value_or(QString()).simplified();
    // A longer story keeps its first 160 characters, trimmed, followed by an ellipsis.
    if (story.size() > kStoryStart)
        story = story.left(kStoryStart).trimmed() + QStringLiteral("…");
    return story;
}

QString roomHeading(const Room& room)
{
    QString heading = QStringLiteral("Комната %1 (ID %2)").arg(room.number).arg(room.idText());
    if (!room.title().isEmpty())
        heading += QStringLiteral(": «%1»").arg(room.title());
    return heading;
}

QString findingsText(const QuestAnalysis& analysis, int number)
{
    QString lines;
    for (const document::PlacedFinding* placed : analysis.findingsOf(number)) {
        const authoring::Finding& finding = placed->finding;
        // Each finding begins with a line break, so the result is empty only when the room has
        // none.
        lines += QStringLiteral("\n%1 %2: %3")
                     .arg(authoring::severityText(finding.severity), finding.code, finding.message);
    }
    return lines;
}

QString roomText(const QuestAnalysis& analysis, int number)
{
    const Quest& quest = analysis.quest();
    // A number outside 1..roomCount, such as the target of a % to a missing room, gives a note
    // with the quest's room count.
    if (number < 1 || number > quest.roomCount())
        return QStringLiteral("Комнаты %1 нет: в квесте %2.")
            .arg(number)
            .arg(authoring::roomCountText(quest.roomCount()));
    const Room& room = quest.room(number);
    QString text = roomHeading(room);
    const QString story = storyStart(room);
    if (!story.isEmpty())
        text += u'\n' + story;
    const QString findings = findingsText(analysis, number);
    if (!findings.isEmpty())
        text += QStringLiteral("\n\nНаходки:") + findings;
    return text;
}

QString statementsText(int count)
{
    // Picks the Russian plural from the last one and two digits: 1, 21, 101 take "оператор" but 11
    // does not; 2 to 4, as in 22, take "оператора" except 12 to 14; all others, 0 included, take
    // "операторов".
    const int lastTwo = count % 100;
    const int last = count % 10;
    if (last == 1 && lastTwo != 11)
        return QStringLiteral("%1 оператор").arg(count);
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("%1 оператора").arg(count);
    return QStringLiteral("%1 операторов").arg(count);
}

} // namespace

std::optional<Hover> hoverAt(const QByteArray& text, const QuestAnalysis& analysis,
                             qsizetype offset)
{
    if (const auto reference = referenceAt(text, analysis, offset)) {
        // A rndm names no single room, so rooms 1 and 2 are both shown.
        if (reference->kind == ReferenceKind::RandomRoom) {
            return Hover{QStringLiteral("rndm: случайно комната 1 или комната 2\n\n") +
                             roomText(analysis, 1) + QStringLiteral("\n\n") + roomText(analysis, 2),
                         reference->number};
        }
        return Hover{roomText(analysis, reference->target), reference->number};
    }
    const int number = analysis.roomAt(offset);
    if (number == 0)
        return std::nullopt;
    const textform::RoomPlace& place = analysis.read().places[size_t(number - 1)];
    // The entry's first line: from "- " to the end of the ID.
    const TextSpan head{place.entry.begin, std::max(place.id.end, place.entry.begin + 1)};
    // The end is inclusive, so a cursor right after the ID still shows it.
    if (offset < head.begin || offset > head.end)
        return std::nullopt;
    const int leading = int(referencesTo(text, analysis, number).size());
    const auto& reachable = analysis.graph().reachable;
    // A room beyond the reachability list counts as unreachable.
    const bool reached = size_t(number - 1) < reachable.size() && reachable[size_t(number - 1)];
    QString about = roomHeading(analysis.quest().room(number)) + u'\n' +
                    QStringLiteral("Сюда ведут: %1.").arg(statementsText(leading)) + u'\n' +
                    (reached ? QStringLiteral("Достижима из комнаты 1.")
                             : QStringLiteral("Недостижима из комнаты 1."));
    const QString findings = findingsText(analysis, number);
    if (!findings.isEmpty())
        about += QStringLiteral("\n\nНаходки:") + findings;
    return Hover{about, head};
}

} // namespace virn::lsp
