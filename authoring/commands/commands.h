#pragma once

#include <QStringList>

namespace virn::authoring {

// One function per command of virnquest. `arguments` is the command line after the command's
// name, with the program's name first; each returns the exit status: 0 all well, 1 a finding,
// 2 a usage error or a file that cannot be read.

/// Writes the commented beginning of a quest in its text form.
int runNew(const QStringList& arguments);
/// Checks the quest and prints its findings.
int runCheck(const QStringList& arguments);
/// Prints the table of rooms.
int runRooms(const QStringList& arguments);
/// Draws the map of the quest.
int runMap(const QStringList& arguments);
/// Plays the quest at random and reports what it met.
int runPlaytest(const QStringList& arguments);
/// Writes the quest in its text form.
int runExport(const QStringList& arguments);
/// Builds a quest file from its text form.
int runImport(const QStringList& arguments);
/// Turns an Access quest into our format.
int runConvert(const QStringList& arguments);
/// Writes the quest as one HTML page that plays it in a browser.
int runPublish(const QStringList& arguments);
/// Inserts, moves or deletes a room of a quest's text form, renumbering every reference.
int runRoom(const QStringList& arguments);
/// Publishes the quest to a temporary page and opens it in the browser.
int runPreview(const QStringList& arguments);
/// Serves the language server protocol on the standard input and output.
int runLsp(const QStringList& arguments);
/// The help of the program, or that of one command as its --help; `arguments` are those after
/// "help", without the program's name.
int runHelp(const QStringList& arguments);

} // namespace virn::authoring
