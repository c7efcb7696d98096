#pragma once

#include "commandline.h"

namespace virn::authoring {

/// `virnquest preview --watch FILE.yaml [--start N]`: serves the quest text's live page on
/// 127.0.0.1 until Ctrl+C or SIGTERM, the page following each save of the file. `line` is the
/// parsed command line of preview.
int runPreviewWatch(const CommandLine& line);

/// The option --watch of preview, and its lines in the help.
QCommandLineOption previewWatchOption();
QString previewWatchHelp();

} // namespace virn::authoring
