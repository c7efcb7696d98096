#pragma once

#include "finding.h"
#include "textf.h"

#include <QString>

#include <deque>
#include <vector>

// What a script does when the player runs it, told statement by statement without running it.
namespace virn::authoring {

/// How a script takes the player on.
enum class Way
{
    Direct,            ///< "%" or "end" outside any "rand"
    FirstAlternative,  ///< inside the first alternative of "rand"
    SecondAlternative, ///< inside the second alternative of "rand"
    RandomRoom,        ///< "rndm"
};

/// Where the cursor can stand after a script.
enum class CursorPlace
{
    Stays,       ///< where it was: the script moved nowhere
    Room,        ///< on a room
    AfterLast,   ///< after the last room: Go does nothing until New game
    BeforeFirst, ///< before the first room: Go does nothing until New game
};

/// One way a script can end.
struct Outcome
{
    CursorPlace place = CursorPlace::Stays;
    int room = 0; ///< for CursorPlace::Room
    bool ended = false;
    Way way = Way::Direct;

    bool operator==(const Outcome&) const = default;
};

/// What running a script does, statement by statement, as the interpreter carries it out in a
/// quest of `roomCount` rooms: the ways it can end (none when it ends the player with a
/// run-time error) and findings at their statements (room and field left empty).
struct ScriptReport
{
    std::vector<Outcome> outcomes;
    std::vector<Finding> findings;
    bool runsNothing = false; ///< its first statement is empty
};

/// Checks script after script as the interpreter runs them; the parts of their statements
/// keep their memory from one script to the next, so that most statements cost no allocation.
class ScriptChecker
{
public:
    ScriptReport analyse(const QString& script, int roomCount);

private:
    // One pair of parts per depth of "rand"; a deque keeps the outer depths' parts in place.
    std::deque<StatementParts> m_buffers;
};

ScriptReport analyseScript(const QString& script, int roomCount);

} // namespace virn::authoring
