#pragma once

#include "questreader.h"
#include "runtimeerror.h"

#include <QString>

#include <map>
#include <optional>

namespace virn {

/// Reads the quest file at `path` through the player's store, opened as the player opens it
/// (the 4.0 provider, then once the 3.51 one), and walks its cursor over every room. A file in
/// our own format that reads in one pass is read so (readOwnFormatQuest), the store is then not
/// needed. Raises the run-time error that the player would report for a file it cannot open.
Quest readQuest(const QString& path, Stories stories = Stories::PresenceOnly);

/// What the player's store raises when it opens the file of a quest, per connection text that
/// the player tries at start (QuestStore::kConnection40, then kConnection351): the error, or
/// none where it opens.
using StoreOpenings = std::map<QString, std::optional<RuntimeError>>;

/// Reads the quest as readQuest(path) does and tells `sink` of its rooms, in this thread. A
/// file in our own format is read on a thread of its own meanwhile, and each room is told as
/// soon as it is read. With `openings`, also learns from the same reading how the player's
/// store would open the file, so that a tool can start a game on the rooms read as the player
/// starts one on the file.
Quest readQuest(const QString& path, const RoomSink& sink, Stories stories = Stories::PresenceOnly,
                StoreOpenings* openings = nullptr);

} // namespace virn
