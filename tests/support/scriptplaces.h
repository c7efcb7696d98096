#pragma once
// Where scripts lead, as the check predicts it and as the interpreter runs it, for the tests
// that hold one to the other: a quest of rooms captioned with their numbers, the place a script
// leaves the player in, the messages that findings quote. A header over the check and the
// engine: only what links virn_check includes it.

#include "checkscript.h"
#include "finding.h"
#include "questbuilder.h"
#include "recordingview.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <set>
#include <vector>

namespace virn::testing {

/// Where the player stands after a script: a room from 1, -1 after the last room, 0 before the
/// first; and whether the game has ended.
struct ScriptPlace
{
    int room = 0;
    bool ended = false;

    // clang-tidy 14 mistakes the defaulted comparison's zero for a null pointer.
    auto operator<=>(const ScriptPlace&) const = default; // NOLINT(modernize-use-nullptr)
};

inline std::ostream& operator<<(std::ostream& out, const ScriptPlace& place)
{
    return out << "room " << place.room << (place.ended ? " ended" : "");
}

/// `count` rooms, each captioned with its number, so that the caption says where a script led.
inline std::vector<RoomRow> numberedRooms(int count)
{
    std::vector<RoomRow> rooms(size_t(count > 0 ? count : 0));
    for (size_t i = 0; i < rooms.size(); ++i)
        rooms[i].capt = QString::number(i + 1);
    return rooms;
}

/// The places that the check predicts for a script run in room `start`.
inline std::set<ScriptPlace> predictedPlaces(const std::vector<authoring::Outcome>& outcomes,
                                             int start)
{
    std::set<ScriptPlace> places;
    for (const authoring::Outcome& outcome : outcomes) {
        int room = start;
        if (outcome.place == authoring::CursorPlace::Room)
            room = outcome.room;
        else if (outcome.place == authoring::CursorPlace::AfterLast)
            room = -1;
        else if (outcome.place == authoring::CursorPlace::BeforeFirst)
            room = 0;
        places.insert({room, outcome.ended});
    }
    return places;
}

/// Where the game stands on a quest of numberedRooms, after a script that ended without a
/// run-time error.
inline ScriptPlace placeOf(GameFixture& f)
{
    ScriptPlace place{0, !f.view.goEnabled};
    if (f.game.store().Eof())
        place.room = -1;
    else if (!f.game.store().Bof())
        place.room = f.game.store().FieldValue(QStringLiteral("capt"))->toInt();
    return place;
}

/// The messages of the player that the findings quote ("сообщение «…»").
inline QStringList quotedMessages(const std::vector<authoring::Finding>& findings)
{
    const QString opening = QStringLiteral("сообщение «");
    QStringList quoted;
    for (const authoring::Finding& finding : findings) {
        const qsizetype quote = finding.message.indexOf(opening);
        if (quote < 0)
            continue;
        const qsizetype begin = quote + opening.size();
        quoted << finding.message.mid(begin, finding.message.indexOf(u'»', begin) - begin);
    }
    return quoted;
}

} // namespace virn::testing
