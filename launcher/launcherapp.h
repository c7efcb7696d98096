#pragma once

#include <QString>

class QApplication;

namespace virn::launcher {

/// Plays the quest file named on the command line (see playFolder()): a data.mdb in its own
/// folder, with the launcher ending at once; any other file through a private folder that the
/// launcher keeps until the player has ended. A file that is no quest is reported and left as
/// it was. Returns the exit status for the launcher.
int playFile(const QString& file);

/// Runs the editor in `folder` until it ends, holding the quest's editor lock meanwhile. When a
/// running launcher holds that lock already, the user is told so and no editor starts. Returns
/// the exit status for the launcher.
int runEditor(const QString& folder);

/// The launcher's run: with a file on the command line that file is played, otherwise the
/// window lists the quests until it is closed. Returns the exit status.
int run(QApplication& app);

} // namespace virn::launcher
