#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <map>
#include <vector>

// What the automatic random play of a quest found, and its text and JSON forms.
namespace virn::playtest {

struct Options
{
    qint64 games = 1000;
    qint64 steps = 500;
    quint64 seed = 1;
};

/// What a room is called in the report.
struct RoomInfo
{
    QString id;
    QString title;
    std::array<QString, 4> captions;
    QString thing;
};

/// One input of a game: in `room`, choice `choice` (1..4) was clicked, or `text` typed
/// (choice 0), and Go pressed.
struct Input
{
    int room = 0;
    int choice = 0;
    QString text;
    bool operator==(const Input&) const = default;
};
using Path = std::vector<Input>;

/// Where something happened: the room where Go was pressed and the script field that ran.
struct Place
{
    int room = 0;
    QString field;
    bool operator==(const Place&) const = default;
    bool operator<(const Place& other) const
    {
        return room != other.room ? room < other.room : field < other.field;
    }
};

/// A way the program would have ended with the run-time report, and the shortest inputs found
/// that lead to it from the start.
struct Fatal
{
    Place place;
    int number = 0;
    QString description;
    qint64 count = 0;
    Path path;
};

/// A message that the statement handler (or an unrecognised command) showed.
struct HandlerMessage
{
    Place place;
    int statement = 0; ///< from 1, in the script that Go ran; 0 when it could not be told
    QString text;
    qint64 count = 0;
};

/// Go stopped acting: a script left the cursor off the rooms.
struct OffRooms
{
    Place place;
    qint64 count = 0;
    Path path;
};

struct Report
{
    QString file;
    Options options;
    std::vector<RoomInfo> rooms; ///< room n is rooms[n - 1]
    bool startFailed = false;
    std::map<int, qint64> endings; ///< end room (0: behind the last room) to games
    std::vector<int> unvisited;
    std::vector<std::pair<int, int>> untaken; ///< room and choice (0: the secret action)
    std::vector<HandlerMessage> messages;
    std::vector<Fatal> fatals;
    std::vector<OffRooms> offRooms;
    std::map<int, qint64> deadEnds; ///< rooms with nothing to do, to games that stopped there
    std::map<int, qint64> loops;    ///< room at the step limit to games
    qint64 loopGames = 0;
    qint64 messageBoxes = 0;
    qint64 totalSteps = 0;
    qint64 longest = 0;
    qint64 gamesPlayed = 0;
};

QString formatText(const Report& report);
QByteArray formatJson(const Report& report);

} // namespace virn::playtest
