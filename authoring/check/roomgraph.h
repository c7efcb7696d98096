#pragma once

#include "checkscript.h"
#include "finding.h"
#include "quest.h"

#include <QString>

#include <memory>
#include <span>
#include <vector>

namespace virn::authoring {

/// An arrow of the room graph: a choice or the secret action that takes the player on.
struct Exit
{
    int from = 0;
    int to = 0;
    int source = 0; ///< the choice 1 to 4, or 0 for the secret action
    QString label;  ///< the caption or the secret action's text
    Way way = Way::Direct;
    bool ends = false;
};

/// The rooms and the ways between them, through the offered choices and the secret actions
/// that the player can take: the one graph that the check, the rooms list and the map use.
struct RoomGraph
{
    /// Every exit, room after room: one array rather than one per room, which a large quest
    /// would pay for with tens of thousands of small allocations.
    std::vector<Exit, LargeArrayAllocator<Exit>> allExits;
    /// Where each room's exits begin in allExits, index number - 1, and one past the last.
    std::vector<size_t> exitStart;
    std::vector<bool> reachable;     ///< from room 1
    std::vector<bool> ending;        ///< some "end" takes the game there
    std::vector<bool> reachesEnding; ///< an ending can be reached from it
    std::vector<Finding> findings;   ///< every finding of rooms and scripts, in room order

    /// The exits of room n, from 1, in the order of its actions.
    std::span<const Exit> exitsOf(int n) const
    {
        return {allExits.data() + exitStart.at(size_t(n - 1)),
                allExits.data() + exitStart.at(size_t(n))};
    }
};

/// The choices of a room whose script can run: the first choice of each caption in the
/// player's case-insensitive comparison; true at index 0 for the secret action, when no
/// caption equals it.
std::array<bool, 5> runnableActions(const Room& room);

/// The part of the check that one room gives: the findings of its fields and scripts and its
/// exits, in the order of its actions. It depends only on the room and on the number of rooms,
/// so that a room whose text changed is checked again alone.
struct RoomPart
{
    std::vector<Finding> findings;
    std::vector<Exit> exits;
};

/// Checks room after room; keeps the memory of its work from one room to the next.
class RoomChecker
{
public:
    RoomChecker();
    RoomChecker(RoomChecker&&) noexcept;
    RoomChecker& operator=(RoomChecker&&) noexcept;
    ~RoomChecker();

    /// Replaces `part` with that of `room` in a quest of `roomCount` rooms.
    void check(const Room& room, int roomCount, RoomPart& part);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// The quest-wide part of the check on a graph whose exits, exitStart and findings hold the
/// parts of all rooms of `quest` in room order: reachability, endings and ways on, with their
/// findings; then every finding in room order. checkQuest is the rooms' parts and then this.
RoomGraph completeGraph(RoomGraph graph, const Quest& quest);

/// Builds the room graph room by room, as the rooms are read: what a room's actions do depends
/// only on the room and on the number of rooms.
class GraphBuilder
{
public:
    explicit GraphBuilder(int roomCount);
    GraphBuilder(GraphBuilder&&) noexcept;
    GraphBuilder& operator=(GraphBuilder&&) noexcept;
    ~GraphBuilder();

    /// The next room, in room order from room 1.
    void add(const Room& room);
    /// The graph of `quest`, all of whose rooms were added; the builder is spent.
    RoomGraph finish(const Quest& quest);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

RoomGraph buildGraph(const Quest& quest);

} // namespace virn::authoring
