/*
 * Turns the rooms of a quest analysis into protocol outline symbols and folding ranges. Both
 * functions walk the analysis's room places, trim each entry's trailing line breaks with entryText
 * and convert byte spans to protocol ranges through the open document. In the outline, each room
 * is a module symbol, and its choice captions are method symbols below it.
 */
#include "outline.h"

#include "protocoljson.h"
#include "roomdisplay.h"

namespace virn::lsp {

namespace {

// Protocol symbol kind numbers: 2 is a module (a room) and 6 is a method (a choice).
constexpr int kSymbolModule = 2;
constexpr int kSymbolMethod = 6;
constexpr int kFirstCaptionField = 2; // q1; q2..q4 follow

// The entry without its last line break, so that a client shows it on its own lines.
TextSpan entryText(const QByteArray& text, TextSpan entry)
{
    // Trims only the trailing breaks and stops at begin. For example, an entry [10,25) ending in
    // "\r\n" becomes [10,23), and an empty entry stays empty.
    while (entry.end > entry.begin && (text[entry.end - 1] == '\n' || text[entry.end - 1] == '\r'))
        --entry.end;
    return entry;
}

} // namespace

QJsonArray documentSymbols(const OpenDocument& document, const QuestAnalysis& analysis)
{
    QJsonArray rooms;
    const Quest& quest = analysis.quest();
    const auto& places = analysis.read().places;
    // Stops at the shorter of the two lists, so neither is indexed past its end when their sizes
    // differ.
    for (size_t i = 0; i < places.size() && i < quest.rooms.size(); ++i) {
        const Room& room = quest.rooms[i];
        const textform::RoomPlace& place = places[i];
        const TextSpan entry = entryText(document.text(), place.entry);
        QJsonArray choices;
        for (int n = 1; n <= 4; ++n) {
            // For n from 1 to 4, this reads fields 2 to 5, the fields of q1 to q4.
            const textform::FieldPlace& field = place.fields[size_t(kFirstCaptionField + n - 1)];
            if (!offersChoice(room.captions[size_t(n - 1)]) || !field.present)
                continue;
            // Runs from the key to whichever ends later, so the span still covers the key when the
            // value is empty.
            const TextSpan span{field.key.begin, std::max(field.value.end, field.key.end)};
            choices.append(
                QJsonObject{{QStringLiteral("name"),
                             QStringLiteral("%1. %2").arg(n).arg(*room.captions[size_t(n - 1)])},
                            {QStringLiteral("kind"), kSymbolMethod},
                            {QStringLiteral("range"), rangeJson(document, span)},
                            {QStringLiteral("selectionRange"), rangeJson(document, span)}});
        }
        const QString title =
            room.title().isEmpty() ? QStringLiteral("(без названия)") : room.title();
        // Selects the text from the entry's start to the end of its ID. If the ID does not end
        // after the entry's start, the whole entry is selected.
        const TextSpan head =
            place.id.end > entry.begin ? TextSpan{entry.begin, place.id.end} : entry;
        rooms.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("%1. %2").arg(room.number).arg(title)},
            {QStringLiteral("detail"), QStringLiteral("ID %1").arg(room.idText())},
            {QStringLiteral("kind"), kSymbolModule},
            {QStringLiteral("range"), rangeJson(document, entry)},
            {QStringLiteral("selectionRange"), rangeJson(document, head)},
            {QStringLiteral("children"), choices}});
    }
    return rooms;
}

QJsonArray foldingRanges(const OpenDocument& document, const QuestAnalysis& analysis)
{
    QJsonArray ranges;
    for (const textform::RoomPlace& place : analysis.read().places) {
        const TextSpan entry = entryText(document.text(), place.entry);
        const int first = document.lines().lineOf(entry.begin);
        const int last = document.lines().lineOf(entry.end);
        // The trimmed end keeps a final line break from adding a line, so an entry on a single
        // line gives no range.
        if (last > first)
            ranges.append(QJsonObject{{QStringLiteral("startLine"), first},
                                      {QStringLiteral("endLine"), last},
                                      {QStringLiteral("kind"), QStringLiteral("region")}});
    }
    return ranges;
}

} // namespace virn::lsp
