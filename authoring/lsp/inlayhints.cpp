/*
 * Builds the inlay hints for a byte range by walking rooms in order, starting from the room that
 * holds the range's start. For each reference in a room whose number ends inside the range, it
 * adds a hint after the number with the captions of every room the reference leads to, joined by "
 * | ". The walk stops at the first room whose entry begins past the range's end.
 */
#include "inlayhints.h"

#include "protocoljson.h"
#include "statementtarget.h"

#include <QStringList>

namespace virn::lsp {

namespace {

// A number outside 1..roomCount gives "нет комнаты", and a room with an empty title is named by
// its number, so room 7 gives "комната 7".
QString captionOf(const Quest& quest, int number)
{
    if (number < 1 || number > quest.roomCount())
        return QStringLiteral("нет комнаты");
    const QString title = quest.room(number).title();
    return title.isEmpty() ? QStringLiteral("комната %1").arg(number) : title;
}

} // namespace

QJsonArray inlayHints(const OpenDocument& document, const QuestAnalysis& analysis, TextSpan range)
{
    QJsonArray hints;
    // std::max keeps the walk from starting below room 1 when roomAt gives 0 or less.
    const int first = std::max(1, analysis.roomAt(range.begin));
    const int count = analysis.quest().roomCount();
    for (int room = first; room <= count; ++room) {
        if (analysis.read().places[size_t(room - 1)].entry.begin > range.end)
            break;
        for (const RoomReference& reference : referencesOf(document.text(), analysis, room)) {
            // A reference is placed by where its number ends, so one ending exactly at range.end
            // is kept and one ending at range.begin is kept too.
            if (reference.number.end < range.begin || reference.number.end > range.end)
                continue;
            QStringList captions;
            for (const int target : targetsOf(reference))
                captions << captionOf(analysis.quest(), target);
            hints.append(QJsonObject{{QStringLiteral("position"),
                                      positionJson(document.positionOf(reference.number.end))},
                                     {QStringLiteral("label"),
                                      QStringLiteral("→ ") + captions.join(QStringLiteral(" | "))},
                                     {QStringLiteral("paddingLeft"), true}});
        }
    }
    return hints;
}

} // namespace virn::lsp
