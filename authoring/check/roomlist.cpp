#include "roomlist.h"

#include "actionmatch.h"
#include "finding.h"
#include "questtable.h"
#include "roomdisplay.h"
#include "roomgraph.h"
#include "runtimeerror.h"

#include <QStringList>

#include <array>
#include <span>

namespace virn::authoring {

namespace {

QString whereTo(std::span<const Exit> exits, int source)
{
    QStringList targets;
    for (const Exit& exit : exits) {
        if (exit.source != source)
            continue;
        QString target = QString::number(exit.to);
        if (exit.way == Way::FirstAlternative || exit.way == Way::SecondAlternative)
            target += QStringLiteral(" (rand)");
        else if (exit.way == Way::RandomRoom)
            target += QStringLiteral(" (rndm)");
        if (exit.ends)
            target += QStringLiteral(", конец игры");
        if (!targets.contains(target))
            targets << target;
    }
    if (targets.isEmpty())
        return QStringLiteral("— игрок остаётся в комнате");
    return QStringLiteral("→ ") + targets.join(QStringLiteral(" или "));
}

// What Go does with `action` (a choice 1 to 4, or the secret action) of `room` when it runs
// it: it reads the action's script as text, which ends the player on a null, and otherwise
// the script leads where its exits go.
QString outcomeOf(const Room& room, int action, std::span<const Exit> exits)
{
    const QString& field = scriptFieldOf(action);
    if (!room.field(Room::fieldIndex(field)))
        return QStringLiteral("— сценарий %1 пуст (NULL), ").arg(field) +
               fatalEnd(err::invalidUseOfNull());
    return whereTo(exits, action);
}

} // namespace

QString roomList(const Quest& quest)
{
    const RoomGraph graph = buildGraph(quest);
    QString text;
    for (const Room& room : quest.rooms) {
        const auto i = size_t(room.number - 1);
        text += QString::number(room.number) + u'.';
        if (!room.title().isEmpty())
            text += u' ' + room.title();
        text += QStringLiteral(" (ID %1)").arg(room.idText());
        if (graph.ending[i])
            text += QStringLiteral(" — концовка");
        if (!graph.reachable[i])
            text += QStringLiteral(" — недостижима из комнаты 1");
        text += u'\n';
        // The quest's own texts go in with one arg() each line, so that a "%1" in a caption
        // stays as it is written.
        const std::array<bool, 5> runs = runnableActions(room);
        const std::span<const Exit> exits = graph.exitsOf(room.number);
        for (int n = 1; n <= 4; ++n) {
            if (!offersChoice(room.captions[size_t(n - 1)]))
                continue;
            text += QStringLiteral("   %1) «%2» %3\n")
                        .arg(QString::number(n), *room.captions[size_t(n - 1)],
                             runs[size_t(n)]
                                 ? outcomeOf(room, n, exits)
                                 : whereTo(exits, n) + QStringLiteral(" (не выполняется: такая же "
                                                                      "надпись выше)"));
        }
        // The editor's "non" is a secret action like any other text, but it goes unsaid where a
        // choice always wins over it, as the check keeps quiet about it.
        if (hasSecretAction(room.thing) && (runs[0] || *room.thing != questtable::kNoChoice)) {
            text += QStringLiteral("   секретное действие «%1» %2\n")
                        .arg(*room.thing, runs[0] ? outcomeOf(room, kSecretAction, exits)
                                                  : QStringLiteral("не выполняется: совпадает "
                                                                   "с надписью выбора"));
        }
    }
    return text;
}

} // namespace virn::authoring
