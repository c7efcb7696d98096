#pragma once

#include <QByteArray>
#include <QString>

namespace virn::authoring {

/// How a command's output file may be placed.
enum class Overwrite
{
    Never, ///< an existing file stays; the command says to give --force
    Force, ///< an existing file is replaced (--force)
    Always ///< an output that is only ever made anew from the quest (a map)
};

class CommandLine;

/// What the command line allows of an output file: Force with --force, else Never.
Overwrite overwriteOf(const CommandLine& line);

/// True when `output` names the quest file `quest` by any spelling: relative or absolute, with
/// "." or "..", through a symbolic link or as another hard link of it.
bool namesQuestFile(const QString& output, const QString& quest);

/// Writes `bytes` to the file `path` whole or not at all, through the one writer of output
/// files. On failure it prints "virnquest <command>: ..." with the reason, followed by `hint`
/// when the folder cannot be written, and returns false.
bool writeOutputFile(const QString& command, const QString& path, const QByteArray& bytes,
                     Overwrite overwrite, const QString& hint = {});

/// Whether the command may go on to write `path`: not a folder, and nothing there unless
/// `overwrite` allows it. Tells why not as "virnquest <command>: ...".
bool mayWriteOutput(const QString& command, const QString& path, Overwrite overwrite);

} // namespace virn::authoring
