/*
 * Turns a finished Report into a readable Russian text and an indented JSON document. Both forms
 * walk the same fields in the same order. Helpers name rooms, places and input paths. The text
 * form marks an empty section with a single word on its heading line. Rooms are numbered from 1
 * against rooms[n - 1].
 */
#include "playtestreport.h"

#include "actionmatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace virn::playtest {

namespace {

QString roomName(const Report& report, int room)
{
    // Room 0, used for games that ended behind the last room, and any number past the list get the
    // "behind the last room" phrase instead of an index into rooms.
    if (room <= 0 || static_cast<size_t>(room) > report.rooms.size())
        return QStringLiteral("за последней комнатой");
    const RoomInfo& info = report.rooms[static_cast<size_t>(room - 1)];
    // The two-argument arg fills ID and title in one pass, so a percent sign in the ID is not
    // taken as a marker for the title.
    return QStringLiteral("комната %1 (ID %2) «%3»").arg(room).arg(info.id, info.title);
}

QString placeName(const Report& report, const Place& place)
{
    // An empty field is shown as the "at start" phrase, without naming the room.
    if (place.field.isEmpty())
        return QStringLiteral("при запуске");
    return roomName(report, place.room) + QStringLiteral(", ") + place.field;
}

QString pathText(const Path& path)
{
    // An empty path means the event came before any input.
    if (path.empty())
        return QStringLiteral("сразу при запуске");
    QStringList steps;
    // Steps are numbered from 1. A positive choice is written as selecting its caption, and choice
    // 0 as typing the text; each is followed by pressing Go.
    int i = 0;
    for (const Input& input : path) {
        ++i;
        steps << (input.choice > 0 ? QStringLiteral("%1. в комнате %2 выбрать «%3» и нажать «Идти»")
                                         .arg(i)
                                         .arg(input.room)
                                         .arg(input.text)
                                   : QStringLiteral("%1. в комнате %2 ввести «%3» и нажать «Идти»")
                                         .arg(i)
                                         .arg(input.room)
                                         .arg(input.text));
    }
    // Joined with a newline and six spaces, the same indent formatText puts before the first step,
    // so all steps line up.
    return steps.join(QStringLiteral("\n      "));
}

QJsonArray pathJson(const Path& path)
{
    QJsonArray steps;
    for (const Input& input : path) {
        QJsonObject step{{QStringLiteral("room"), input.room},
                         {QStringLiteral("text"), input.text}};
        // Choice 0 marks typed text, so the JSON gets a typed flag instead of a choice number.
        if (input.choice > 0)
            step.insert(QStringLiteral("choice"), input.choice);
        else
            step.insert(QStringLiteral("typed"), true);
        steps.append(step);
    }
    return steps;
}

QJsonObject placeJson(const Place& place)
{
    // The field is empty for a place at start.
    return {{QStringLiteral("room"), place.room}, {QStringLiteral("field"), place.field}};
}

} // namespace

QString formatText(const Report& r)
{
    QString t;
    // The header names the file, the games played, the step limit and the seed.
    t += QStringLiteral("Автоматическая игра: %1, игр: %2, предел ходов в игре: %3, зерно: %4.\n")
             .arg(r.file)
             .arg(r.gamesPlayed)
             .arg(r.options.steps)
             .arg(r.options.seed);
    // With no rooms nothing was played, so every other section is left out.
    if (r.rooms.empty()) {
        t += QStringLiteral("В квесте нет ни одной комнаты: играть нечего.\n");
        return t;
    }

    // Each section heading carries %1: a word for none when its list is empty, nothing otherwise,
    // with the entries on the following lines.
    t += QStringLiteral("\nПрограмма завершилась бы с ошибкой выполнения:%1\n")
             .arg(r.fatals.empty() ? QStringLiteral(" ни разу") : QString());
    // Each distinct fatal is listed with the number of games that hit it and its shortest path.
    for (const Fatal& f : r.fatals)
        t += QStringLiteral(
                 "  %1: Ошибка выполнения '%2': %3 — игр: %4\n    кратчайший путь:\n      %5\n")
                 .arg(placeName(r, f.place))
                 .arg(f.number)
                 .arg(f.description)
                 .arg(f.count)
                 .arg(pathText(f.path));

    t += QStringLiteral("\nКонцовки:%1\n")
             .arg(r.endings.empty() ? QStringLiteral(" ни одной") : QString());
    // endings is a std::map, so rooms come in ascending order and room 0 (behind the last room)
    // comes first.
    for (const auto& [room, count] : r.endings)
        t += QStringLiteral("  %1 — игр: %2\n").arg(roomName(r, room)).arg(count);

    t += QStringLiteral("\nНепосещённые комнаты:%1\n")
             .arg(r.unvisited.empty() ? QStringLiteral(" нет") : QString());
    for (const int room : r.unvisited)
        t += QStringLiteral("  %1\n").arg(roomName(r, room));

    t += QStringLiteral("\nНи разу не выбранные варианты и секретные действия:%1\n")
             .arg(r.untaken.empty() ? QStringLiteral(" нет") : QString());
    for (const auto& [room, choice] : r.untaken) {
        // Untaken entries come only from visited rooms numbered from 1, so room - 1 indexes rooms.
        // Choice c shows caption c - 1, and choice 0 shows the room's secret action.
        const RoomInfo& info = r.rooms[static_cast<size_t>(room - 1)];
        t += choice > 0 ? QStringLiteral("  %1: вариант %2 «%3»\n")
                              .arg(roomName(r, room))
                              .arg(choice)
                              .arg(info.captions[static_cast<size_t>(choice - 1)])
                        : QStringLiteral("  %1: секретное действие «%2»\n")
                              .arg(roomName(r, room), info.thing);
    }

    t += QStringLiteral("\nСообщения об ошибках в сценариях:%1\n")
             .arg(r.messages.empty() ? QStringLiteral(" нет") : QString());
    // A statement of 0, which could not be told, is shown as a question mark.
    for (const HandlerMessage& m : r.messages)
        t += QStringLiteral("  %1, оператор %2: «%3» — раз: %4\n")
                 .arg(placeName(r, m.place),
                      m.statement > 0 ? QString::number(m.statement) : QStringLiteral("?"), m.text)
                 .arg(m.count);

    t += QStringLiteral("\n«Идти» перестаёт действовать (сценарий увёл за пределы комнат):%1\n")
             .arg(r.offRooms.empty() ? QStringLiteral(" ни разу") : QString());
    for (const OffRooms& o : r.offRooms)
        t += QStringLiteral("  %1 — игр: %2\n    кратчайший путь:\n      %3\n")
                 .arg(placeName(r, o.place))
                 .arg(o.count)
                 .arg(pathText(o.path));

    // Dead ends get a section only when there are some.
    if (!r.deadEnds.empty()) {
        t += QStringLiteral("\nТупики (ни одного варианта и нет секретного действия):\n");
        for (const auto& [room, count] : r.deadEnds)
            t += QStringLiteral("  %1 — игр: %2\n").arg(roomName(r, room)).arg(count);
    }

    // The loop section always appears, with the number of games stopped by the step limit and,
    // below it, the rooms they stood in.
    t += QStringLiteral("\nИгры, дошедшие до предела в %1 ходов (петля): %2\n")
             .arg(r.options.steps)
             .arg(r.loopGames);
    for (const auto& [room, count] : r.loops)
        t += QStringLiteral("  на пределе: %1 — игр: %2\n").arg(roomName(r, room)).arg(count);

    // Average steps per played game, 0 when none were played. For example, 2,500 steps over 1,000
    // games prints 2.5, with one decimal place.
    const double average =
        r.gamesPlayed > 0 ? static_cast<double>(r.totalSteps) / static_cast<double>(r.gamesPlayed)
                          : 0;
    t += QStringLiteral(
             "\nХодов в игре: в среднем %1, в самой длинной %2. Сообщений показано: %3.\n")
             .arg(average, 0, 'f', 1)
             .arg(r.longest)
             .arg(r.messageBoxes);
    return t;
}

QByteArray formatJson(const Report& r)
{
    QJsonObject root;
    root.insert(QStringLiteral("file"), r.file);
    root.insert(QStringLiteral("games"), r.gamesPlayed);
    root.insert(QStringLiteral("steps"), r.options.steps);
    // The seed goes out as a decimal string, so any 64-bit unsigned value is kept exactly.
    root.insert(QStringLiteral("seed"), QString::number(r.options.seed));
    // Only the room count goes into the JSON, not the room list.
    root.insert(QStringLiteral("rooms"), static_cast<qint64>(r.rooms.size()));
    QJsonArray fatals;
    for (const Fatal& f : r.fatals)
        fatals.append(QJsonObject{{QStringLiteral("place"), placeJson(f.place)},
                                  {QStringLiteral("number"), f.number},
                                  {QStringLiteral("description"), f.description},
                                  {QStringLiteral("games"), f.count},
                                  {QStringLiteral("path"), pathJson(f.path)}});
    root.insert(QStringLiteral("fatal"), fatals);
    QJsonArray endings;
    for (const auto& [room, count] : r.endings)
        endings.append(
            QJsonObject{{QStringLiteral("room"), room}, {QStringLiteral("games"), count}});
    root.insert(QStringLiteral("endings"), endings);
    QJsonArray unvisited;
    for (const int room : r.unvisited)
        unvisited.append(room);
    root.insert(QStringLiteral("unvisited"), unvisited);
    QJsonArray untaken;
    // Untaken entries are written by the field of the script they would run, from scriptFieldOf,
    // rather than by choice number.
    for (const auto& [room, choice] : r.untaken)
        untaken.append(QJsonObject{{QStringLiteral("room"), room},
                                   {QStringLiteral("field"), scriptFieldOf(choice)}});
    root.insert(QStringLiteral("untaken"), untaken);
    QJsonArray messages;
    for (const HandlerMessage& m : r.messages)
        messages.append(QJsonObject{{QStringLiteral("place"), placeJson(m.place)},
                                    {QStringLiteral("statement"), m.statement},
                                    {QStringLiteral("text"), m.text},
                                    {QStringLiteral("count"), m.count}});
    root.insert(QStringLiteral("messages"), messages);
    QJsonArray off;
    for (const OffRooms& o : r.offRooms)
        off.append(QJsonObject{{QStringLiteral("place"), placeJson(o.place)},
                               {QStringLiteral("games"), o.count},
                               {QStringLiteral("path"), pathJson(o.path)}});
    root.insert(QStringLiteral("offRooms"), off);
    QJsonArray dead;
    for (const auto& [room, count] : r.deadEnds)
        dead.append(QJsonObject{{QStringLiteral("room"), room}, {QStringLiteral("games"), count}});
    root.insert(QStringLiteral("deadEnds"), dead);
    root.insert(QStringLiteral("loopGames"), r.loopGames);
    // Same average as the text form, as a double.
    root.insert(QStringLiteral("averageSteps"),
                r.gamesPlayed > 0
                    ? static_cast<double>(r.totalSteps) / static_cast<double>(r.gamesPlayed)
                    : 0.0);
    root.insert(QStringLiteral("longestGame"), r.longest);
    root.insert(QStringLiteral("messageBoxes"), r.messageBoxes);
    // Indented output, for reading as well as parsing.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace virn::playtest
