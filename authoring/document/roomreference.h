#pragma once

#include "command.h"
#include "textformreader.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace virn::document {

using textform::ReadText;
using textform::TextSpan;

/// A statement of a script that names a room by its number ("% N", "end N", also inside the
/// alternatives of "rand"), or a "rndm", which shows room 1 or 2.
struct RoomReference
{
    int room = 0;      ///< the room whose script holds it, from 1
    int field = 0;     ///< the script's field, 0..kFieldCount - 1 (d1..d4, dthing)
    int statement = 0; ///< the statement of the script (from 1), a "rand" for its alternatives
    Command command = Command::GoTo; ///< GoTo, End or RandomRoom
    QString text;                    ///< the statement as written, without its spaces
    int target = 0;                  ///< the room named (GoTo, End), when `plain`
    bool plain = false;              ///< the argument is written as decimal digits
    bool placed = false;             ///< `number` is where those digits stand in the text
    TextSpan number;                 ///< the digits of the number (GoTo, End) in the document
    TextSpan place;                  ///< the statement in the document
};

/// Every room reference of every script of the text, in room, field and statement order.
std::vector<RoomReference> roomReferences(const QByteArray& text, const ReadText& read);

} // namespace virn::document
