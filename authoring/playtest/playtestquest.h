#pragma once

#include "playtestreport.h"
#include "quest.h"
#include "questreading.h"
#include "queststore.h"

#include <memory>

namespace virn::playtest {

/// The quest that the play-test plays, read whole once from the file at `path`: the rooms as the
/// report names them, and the rows that the engine's store opens from memory for every game, so
/// that no step reads the file.
class PlaytestQuest
{
public:
    /// Raises the run-time error that the player reports for a file it cannot read.
    explicit PlaytestQuest(const QString& path);

    /// Room n, from 1, is element n - 1.
    std::vector<RoomInfo> roomInfos() const;

    /// Makes `store` open the quest from memory: a connection text raises what its opening of
    /// the file raised, as learnt while the quest was read, and then gives the rows held here.
    void serve(QuestStore& store);

private:
    std::unique_ptr<RowSource> open(const QString& connectionString);

    StoreOpenings m_openings;
    std::shared_ptr<const Quest> m_quest;
};

} // namespace virn::playtest
