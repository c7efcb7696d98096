#pragma once

#include "playtestreport.h"
#include "quest.h"
#include "queststore.h"
#include "runtimeerror.h"

#include <map>
#include <memory>
#include <optional>

namespace virn::playtest {

/// The quest that the play-test plays, read whole once from data.mdb of the working directory:
/// the rooms as the report names them, and the rows that the engine's store opens from memory
/// for every game, so that no step reads the file.
class PlaytestQuest
{
public:
    /// Raises the run-time error that the player reports for a file it cannot read.
    PlaytestQuest();

    /// Room n, from 1, is element n - 1.
    std::vector<RoomInfo> roomInfos() const;

    /// Makes `store` open the quest from memory. A connection text opens as it opens the file
    /// (tried on the file once, the error it raised there raised again) and then gives the rows
    /// held here.
    void serve(QuestStore& store);

private:
    std::unique_ptr<RowSource> open(const QString& connectionString);

    std::shared_ptr<const Quest> m_quest;
    /// Per connection text tried on the file, the error its opening raised, or none.
    std::map<QString, std::optional<RuntimeError>> m_opened;
};

} // namespace virn::playtest
