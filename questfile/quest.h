#pragma once

#include "largearray.h"
#include "nullabletext.h"
#include "questtable.h"
#include "textstore.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

namespace virn {

/// One room as the player's store hands it over: every field a text or null.
/// How many fields a room has: `ID` and those after it.
constexpr int kRoomFieldCount = static_cast<int>(questtable::kFieldNames.size());

struct Room
{
    int number = 0; ///< its position in room order, from 1
    NullableText id;
    NullableText capt;
    NullableText hist;                    ///< may be left empty when read: only a null matters
    std::array<NullableText, 4> captions; ///< q1 to q4
    std::array<NullableText, 4> scripts;  ///< d1 to d4
    NullableText thing;
    NullableText dthing;

    /// The `ID` as the store gives it, "пусто" for a null.
    QString idText() const;
    /// The title, empty for a null.
    QString title() const;
    /// Field `index` of the table's order (questtable::kFieldNames): 0 is `ID`, 1 `capt`, up
    /// to kRoomFieldCount - 1, `dthing`.
    NullableText& field(int index);
    const NullableText& field(int index) const;
    /// The index of the field named `name`, by default whatever its case (as the store finds a
    /// field: lowered, it is the field's lowered name, and QString's comparison without case
    /// takes the two for the same), or -1 for a name that is no field of the table.
    static int fieldIndex(QStringView name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    /// The name of field `index` as the table spells it; empty outside 0..kRoomFieldCount - 1.
    static QString fieldName(int index);
    /// Every field, `ID` first, in the table's order.
    std::array<const NullableText*, kRoomFieldCount> fields() const;

    bool operator==(const Room&) const = default;
};

/// Every room of a quest file, in room order.
struct Quest
{
    QString fileName; ///< the file's name as the command line gave it
    std::vector<Room, LargeArrayAllocator<Room>> rooms;
    /// The characters of the rooms' texts when they were read from a file in our own format:
    /// a text taken out of a room must not outlive the quest (or a copy of this pointer).
    std::shared_ptr<const TextStore> texts;

    int roomCount() const { return static_cast<int>(rooms.size()); }
    /// Room n, from 1.
    const Room& room(int n) const { return rooms.at(static_cast<size_t>(n - 1)); }
};

} // namespace virn
