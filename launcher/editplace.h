#pragma once

#include "questlibrary.h"

#include <QString>

namespace virn::launcher {

/// Where the editor edits a quest.
struct EditPlace
{
    QString folder; ///< the folder the editor is started in
    /// Why the quest is edited in the user's copy of it, and where that is; empty when it is
    /// edited where it lies.
    QString notice;
    bool copied = false; ///< the copy was made just now
};

/// True for a quest that the editor may change where it lies: the user's own, in a folder and a
/// file that they may write.
bool editableInPlace(const QuestEntry& quest);

/// Where `quest` is edited: where it lies when editableInPlace(); otherwise in the user's copy
/// of it under `userRoot` (as findUserCopy() finds it), made now (copyToUserRoot()) when there is
/// none. Raises LauncherError when the copy cannot be made.
EditPlace chooseEditPlace(const QuestEntry& quest, const QString& userRoot,
                          const QString& installedRoot);

} // namespace virn::launcher
