#pragma once

#include "quest.h"

#include <QString>

#include <functional>

namespace virn {

/// What is told of the rooms of a quest while it is read.
struct RoomSink
{
    /// A read of `roomCount` rooms begins; called again when the read starts over, after
    /// which the rooms come again from the first.
    std::function<void(int roomCount)> begin;
    /// The next room, in room order, complete and in its place in the quest.
    std::function<void(const Room& room)> room;

    explicit operator bool() const { return bool(room); }
};

/// How much of each story a reading of a whole quest takes.
enum class Stories
{
    PresenceOnly, ///< only whether it is null: a long story is not copied out of the file
    Whole,        ///< the whole text
};

/// Reads every room of the file in our own format at `path` in one pass inside one read
/// transaction, in the room order of the engine's own row source, into `quest` (its file name
/// left as it is). False when the file does not read this way; the caller then reads it
/// through the player's store, which reports why.
bool readOwnFormatQuest(const QString& path, Quest& quest, Stories stories);

/// Reads as readOwnFormatQuest does, on a thread of its own, while `sink` takes the rooms on
/// this one, each as soon as it is complete. False as readOwnFormatQuest; `sink` may then have
/// begun.
bool readOwnFormatQuest(const QString& path, Quest& quest, Stories stories, const RoomSink& sink);

/// Tells `sink` of the rooms of a quest read whole.
void tellRooms(const Quest& quest, const RoomSink& sink);

} // namespace virn
