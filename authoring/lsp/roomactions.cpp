/*
 * Builds the code actions offered for a selected range. First it adds a quick fix, as a workspace
 * edit, for each placed finding that overlaps the range and that quickFix can repair. Then, if the
 * range starts inside a room entry, it adds commands to insert a room after it, move it, delete
 * it, or play from it.
 */
#include "roomactions.h"

#include "protocoljson.h"
#include "quickfix.h"

namespace virn::lsp {

namespace {

QJsonObject commandAction(const QString& title, const QString& kind, const QString& command,
                          const QJsonArray& arguments)
{
    // Puts the title both on the action and on its nested command object. The kind is left out
    // when empty, as it is for the play command.
    QJsonObject action{
        {QStringLiteral("title"), title},
        {QStringLiteral("command"), QJsonObject{{QStringLiteral("title"), title},
                                                {QStringLiteral("command"), command},
                                                {QStringLiteral("arguments"), arguments}}}};
    if (!kind.isEmpty())
        action.insert(QStringLiteral("kind"), kind);
    return action;
}

bool overlaps(TextSpan a, TextSpan b)
{
    // Both ends are inclusive, so spans that only touch still overlap. For example, [5,10] and
    // [10,12] share 10, so an empty range at a finding's end still gets its fix.
    return a.begin <= b.end && b.begin <= a.end;
}

} // namespace

QJsonArray codeActions(const OpenDocument& document, const QuestAnalysis& analysis, TextSpan range)
{
    QJsonArray actions;
    for (const document::PlacedFinding& placed : analysis.findings()) {
        if (!overlaps(placed.span, range))
            continue;
        const std::optional<document::TextEdit> fix = document::quickFix(analysis.read(), placed);
        if (!fix)
            continue;
        const QString newText = QString::fromUtf8(fix->newText);
        const QJsonObject edit{{QStringLiteral("range"), rangeJson(document, fix->span)},
                               {QStringLiteral("newText"), newText}};
        actions.append(
            QJsonObject{{QStringLiteral("title"),
                         QStringLiteral("Исправить %1: «%2»").arg(placed.finding.code, newText)},
                        {QStringLiteral("kind"), QStringLiteral("quickfix")},
                        {QStringLiteral("isPreferred"), true},
                        {QStringLiteral("edit"),
                         QJsonObject{{QStringLiteral("changes"),
                                      QJsonObject{{document.uri(), QJsonArray{edit}}}}}}});
    }
    // Only the range's start decides the room. A result of 0 means it lies outside every entry,
    // and only the quick fixes are returned.
    const int room = analysis.roomAt(range.begin);
    if (room == 0)
        return actions;
    const QJsonArray arguments{document.uri(), room};
    const QString refactor = QStringLiteral("refactor");
    actions.append(commandAction(QStringLiteral("Вставить комнату после %1").arg(room), refactor,
                                 kInsertRoomCommand, arguments));
    actions.append(commandAction(QStringLiteral("Переместить комнату %1…").arg(room), refactor,
                                 kMoveRoomCommand, arguments));
    actions.append(commandAction(QStringLiteral("Удалить комнату %1").arg(room), refactor,
                                 kDeleteRoomCommand, arguments));
    // The play command takes its arguments as room then URI, the reverse of the order used by the
    // three refactor commands.
    actions.append(commandAction(QStringLiteral("Играть с этой комнаты"), QString(),
                                 kPlayFromRoomCommand, QJsonArray{room, document.uri()}));
    return actions;
}

} // namespace virn::lsp
