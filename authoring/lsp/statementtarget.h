#pragma once

#include "questanalysis.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace virn::lsp {

/// How a statement names a room.
enum class ReferenceKind
{
    GoTo,              ///< "% N"
    End,               ///< "end N"
    RandomAlternative, ///< "% N" or "end N" as an alternative of "rand"
    RandomRoom,        ///< "rndm N": room 1 or room 2
};

/// A room named by a statement of a script, where the text names it.
struct RoomReference
{
    int room = 0;      ///< the room whose script it is, from 1
    int field = 0;     ///< the script's field index (textform::fieldIndex)
    int statement = 0; ///< from 1
    ReferenceKind kind = ReferenceKind::GoTo;
    TextSpan number; ///< the number as written
    int target = 0;  ///< the room it names; for "rndm" 0 (it shows room 1 or 2)
};

/// The references in the scripts of room `room` (from 1), in the order of the text.
std::vector<RoomReference> referencesOf(const QByteArray& text, const QuestAnalysis& analysis,
                                        int room);
/// The reference whose number (or "rndm" statement) holds `offset`, or touches it at its end.
std::optional<RoomReference> referenceAt(const QByteArray& text, const QuestAnalysis& analysis,
                                         qsizetype offset);
/// Every statement that can lead to room `target` as the check's room graph has it, at the
/// number that names the room (the statement's place when the number cannot be found).
std::vector<RoomReference> referencesTo(const QByteArray& text, const QuestAnalysis& analysis,
                                        int target);

/// The rooms a reference can take the player to.
std::vector<int> targetsOf(const RoomReference& reference);

} // namespace virn::lsp
