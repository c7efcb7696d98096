#pragma once

#include "nullabletext.h"
#include "outputfile.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>

#include <sys/types.h>

namespace virn {

struct Room;

/// A quest file of our own format in the making: an OutputFile beside the file it is to become,
/// made with the empty quest table, filled with rooms, and given the target's name only when it
/// is complete, so that the target holds the whole quest or stays as it was. Unless it was
/// given the target's name it is removed when it goes. Every error names the target, never the
/// file in the making.
class TemporaryQuestFile
{
public:
    /// What the finished file does to a file that has the target's name.
    using Placement = OutputFile::Placement;

    /// Makes the empty quest beside `target`, with the permissions `mode`; without `mode`, those
    /// of the file it replaces (Replace, when there is one), else those of a new file (0666 less
    /// the umask). With NoReplace it fails at once when anything has the target's name.
    TemporaryQuestFile(const QString& target, Placement placement,
                       std::optional<mode_t> mode = std::nullopt);
    ~TemporaryQuestFile();
    TemporaryQuestFile(const TemporaryQuestFile&) = delete;
    TemporaryQuestFile& operator=(const TemporaryQuestFile&) = delete;

    /// Adds a room: its fields after `ID` in the table's order (questtable::fieldNames()), and
    /// its `ID`, or without one the next number after the last room's. The rooms are written in
    /// one transaction that commit() ends; no room is added after it.
    void addRoom(std::optional<qint64> id, std::span<const NullableText> fields);
    /// The same with the fields of `room` after its `ID`.
    void addRoom(std::optional<qint64> id, const Room& room);

    /// Ends the writing, makes the file durable and gives it the target's name as the placement
    /// says. Raises the error of the failure, naming the target, and then leaves the target as
    /// it was.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Makes a new quest file at `path` holding the empty table; it appears whole or not at all.
/// Fails with a run-time error when anything has that name already (a link to a missing file
/// raises 3024): nothing of that name is ever removed, overwritten or replaced.
void createQuestFile(const QString& path);

} // namespace virn
