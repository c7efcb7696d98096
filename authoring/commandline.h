#pragma once

#include "rooms.h"

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace virn::authoring {

/// Exit statuses of the program.
constexpr int kExitOk = 0;
constexpr int kExitFindings = 1;
constexpr int kExitUsage = 2;

/// Prints a line to the standard output or error, in the locale's encoding.
void printOut(const QString& text);
void printError(const QString& text);

/// Parses the arguments of `command` with `parser`, which gets `options` and a help option.
/// Returns the exit status when the command must stop here: 0 after its help, 2 after a usage
/// error told in Russian.
std::optional<int> parseCommandLine(QCommandLineParser& parser, QList<QCommandLineOption> options,
                                    const QStringList& arguments, const QString& command,
                                    const QString& summary);

/// The FILE argument, data.mdb in the working directory by default.
QString questPath(const QCommandLineParser& parser);

/// Reads the quest; on failure prints the player's report of the run-time error and gives
/// nothing, and the command exits with status 2.
std::optional<Quest> openQuest(const QString& path);

/// A usage error told in Russian, with the hint to --help; returns 2.
int usageError(const QString& command, const QString& text);

} // namespace virn::authoring
