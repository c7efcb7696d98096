#pragma once

#include "playtestmessages.h"
#include "playtestquest.h"
#include "playtestrandom.h"
#include "playtestreport.h"
#include "playtestview.h"

#include <map>
#include <random>
#include <tuple>

namespace virn {
class Game;
}

namespace virn::playtest {

/// The play-test's games, one after another through the real engine on the quest held in
/// memory, and what they met, gathered into the report.
class GameLoop
{
public:
    /// Takes the quest's rooms into the report.
    GameLoop(Report& report, const Options& options, PlaytestQuest& quest);

    /// Plays one game; false when the quest cannot even start.
    bool playGame();
    /// Puts what the games met into the report.
    void finish();

private:
    int currentRoom(Game& game);
    void markVisited(int room);
    void noteMessages(PlaytestView& view, const Place& place);
    void addFatal(const Place& place, const RuntimeError& e, const Path& path);
    void addOffRooms(const Place& place, const Path& path);

    Report& m_report;
    const Options& m_options;
    PlaytestQuest& m_quest;
    std::mt19937_64 m_seeds;
    SeededRandom m_random;
    StatementMessages m_shown;
    std::vector<int> m_roomAt; ///< by cursor position, the room's number: the first of its ID
    std::vector<bool> m_visited;
    std::vector<std::array<bool, 5>> m_taken;
    std::vector<std::array<bool, 5>> m_offered;
    std::map<std::tuple<Place, int, QString>, HandlerMessage> m_messages;
    std::map<std::tuple<Place, int, QString>, Fatal> m_fatals;
    std::map<Place, OffRooms> m_offRooms;
};

} // namespace virn::playtest
