#pragma once

#include <QStringList>

namespace virn::authoring {

// One function per command of virnquest. `arguments` is the command line after the command's
// name, with the program's name first; each returns the exit status.

/// Checks the quest and prints its findings.
int runCheck(const QStringList& arguments);
/// Prints the table of rooms.
int runRooms(const QStringList& arguments);
/// Draws the map of the quest.
int runMap(const QStringList& arguments);

} // namespace virn::authoring
