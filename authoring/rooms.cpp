#include "rooms.h"

#include "commandline.h"
#include "commands.h"
#include "queststore.h"
#include "questtable.h"
#include "roomgraph.h"
#include "runtimeerror.h"

#include <QFileInfo>

namespace virn::authoring {

namespace {

// The player's connection text with another file as its data source.
QString connectionTo(const QString& text, const QString& path)
{
    QString result = text;
    return result.replace(QStringLiteral("Data Source=data.mdb"),
                          QStringLiteral("Data Source=") + path);
}

Quest readOpenStore(QuestStore& store, const QString& fileName)
{
    Quest quest;
    quest.fileName = fileName;
    if (store.Eof() || store.Bof())
        return quest;
    store.MoveFirst();
    const QString id = QStringLiteral("ID");
    const QString capt = QStringLiteral("capt");
    const QString hist = QStringLiteral("hist");
    const std::array<QString, 4> q = {QStringLiteral("q1"), QStringLiteral("q2"),
                                      QStringLiteral("q3"), QStringLiteral("q4")};
    const std::array<QString, 4> d = {QStringLiteral("d1"), QStringLiteral("d2"),
                                      QStringLiteral("d3"), QStringLiteral("d4")};
    const QString thing = QStringLiteral("thing");
    const QString dthing = QStringLiteral("dthing");
    while (!store.Eof()) {
        Room room;
        room.number = quest.roomCount() + 1;
        room.id = store.FieldValue(id);
        room.capt = store.FieldValue(capt);
        room.hist = store.FieldValue(hist);
        for (size_t n = 0; n < 4; ++n) {
            room.captions[n] = store.FieldValue(q[n]);
            room.scripts[n] = store.FieldValue(d[n]);
        }
        room.thing = store.FieldValue(thing);
        room.dthing = store.FieldValue(dthing);
        quest.rooms.push_back(std::move(room));
        store.Move(1);
    }
    return quest;
}

} // namespace

bool Room::offers(int n) const
{
    const NullableText& caption = captions.at(static_cast<size_t>(n - 1));
    return caption && *caption != questtable::kNoChoice;
}

QString Room::idText() const
{
    return id ? *id : QStringLiteral("пусто");
}

QString Room::title() const
{
    return capt.value_or(QString());
}

QString scriptField(int source)
{
    return source == 0 ? QStringLiteral("dthing") : QStringLiteral("d%1").arg(source);
}

Quest readQuest(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QuestStore store;
    Quest quest;
    try {
        store.Open(connectionTo(QuestStore::kConnection40, absolute));
        quest = readOpenStore(store, path);
    } catch (const RuntimeError&) {
        store.Open(connectionTo(QuestStore::kConnection351, absolute));
        quest = readOpenStore(store, path);
    }
    store.Close();
    return quest;
}

} // namespace virn::authoring

namespace virn::authoring {

namespace {

QString whereTo(const std::vector<Exit>& exits, int source)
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
        text += QStringLiteral("%1. %2 (ID %3)").arg(room.number).arg(room.title(), room.idText());
        if (graph.ending[i])
            text += QStringLiteral(" — концовка");
        if (!graph.reachable[i])
            text += QStringLiteral(" — недостижима из комнаты 1");
        text += u'\n';
        const std::array<bool, 5> runs = runnableActions(room);
        for (int n = 1; n <= 4; ++n) {
            if (!room.offers(n))
                continue;
            text += QStringLiteral("   %1) «%2» %3%4\n")
                        .arg(n)
                        .arg(*room.captions[size_t(n - 1)])
                        .arg(whereTo(graph.exits[i], n))
                        .arg(runs[size_t(n)] ? QString()
                                             : QStringLiteral(" (не выполняется: такая же надпись "
                                                              "выше)"));
        }
        if (room.thing && *room.thing != questtable::kNoChoice) {
            text += QStringLiteral("   секретное действие «%1» %2\n")
                        .arg(*room.thing)
                        .arg(runs[0] ? whereTo(graph.exits[i], 0)
                                     : QStringLiteral("не выполняется: совпадает с надписью "
                                                      "выбора"));
        }
    }
    return text;
}

int runRooms(const QStringList& arguments)
{
    QCommandLineParser parser;
    if (const auto stop = parseCommandLine(
            parser, {}, arguments, QStringLiteral("rooms"),
            QStringLiteral("Выводит комнаты квеста по порядку с номерами, которыми их называют "
                           "сценарии: ID, название, показанные выборы и куда они ведут, секретное "
                           "действие, концовки.")))
        return *stop;
    const auto quest = openQuest(questPath(parser));
    if (!quest)
        return kExitUsage;
    const QString text = roomList(*quest);
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return kExitOk;
}

} // namespace virn::authoring
