#pragma once

#include "questreader.h"

#include <QString>

namespace virn {

/// Reads the quest file at `path` through the player's store, opened as the player opens it
/// (the 4.0 provider, then once the 3.51 one), and walks its cursor over every room. A file in
/// our own format that reads in one pass is read so (readOwnFormatQuest), the store is then not
/// needed. Raises the run-time error that the player would report for a file it cannot open.
Quest readQuest(const QString& path, Stories stories = Stories::PresenceOnly);

/// Reads the quest as readQuest(path) does and tells `sink` of its rooms, in this thread. A
/// file in our own format is read on a thread of its own meanwhile, and each room is told as
/// soon as it is read.
Quest readQuest(const QString& path, const RoomSink& sink, Stories stories = Stories::PresenceOnly);

} // namespace virn
