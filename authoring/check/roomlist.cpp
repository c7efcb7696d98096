#include "roomlist.h"

#include "questtable.h"
#include "roomdisplay.h"
#include "roomgraph.h"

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
        const std::array<bool, 5> runs = runnableActions(room);
        for (int n = 1; n <= 4; ++n) {
            if (!offersChoice(room.captions[size_t(n - 1)]))
                continue;
            text += QStringLiteral("   %1) «%2» %3%4\n")
                        .arg(n)
                        .arg(*room.captions[size_t(n - 1)])
                        .arg(whereTo(graph.exitsOf(room.number), n))
                        .arg(runs[size_t(n)] ? QString()
                                             : QStringLiteral(" (не выполняется: такая же надпись "
                                                              "выше)"));
        }
        // The editor's "non" is a secret action like any other text, but it goes unsaid where a
        // choice always wins over it, as the check keeps quiet about it.
        if (hasSecretAction(room.thing) && (runs[0] || *room.thing != questtable::kNoChoice)) {
            text += QStringLiteral("   секретное действие «%1» %2\n")
                        .arg(*room.thing)
                        .arg(runs[0] ? whereTo(graph.exitsOf(room.number), 0)
                                     : QStringLiteral("не выполняется: совпадает с надписью "
                                                      "выбора"));
        }
    }
    return text;
}

} // namespace virn::authoring
