#pragma once

#include <QByteArray>
#include <QStringList>

// Room-safe edits of a quest's text: rooms inserted, moved or deleted with every reference of
// every script renumbered, comments and formatting kept.
namespace virn::document {

/// The result of an edit: the whole new document, what the author should know (in Russian),
/// and whether the edit was refused (the text then is empty and `warnings` say why).
struct RoomEdit
{
    QByteArray text;
    QStringList warnings;
    bool refused = false;
};

/// Inserts a new empty room after room `room` (0: before the first). Refused for a text with
/// errors or a room out of range.
RoomEdit insertRoomAfter(const QByteArray& text, int room, bool force);
/// Moves room `room` to position `position` (both from 1). Where a script would then do
/// something else (a "rndm" shows room 1 or 2, and one of these changes), it is refused unless
/// `force`.
RoomEdit moveRoom(const QByteArray& text, int room, int position, bool force);
/// Deletes room `room` (from 1). A reference to it refuses the edit unless `force`, which
/// leaves such references as they are.
RoomEdit deleteRoom(const QByteArray& text, int room, bool force);

} // namespace virn::document
