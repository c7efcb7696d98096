#pragma once

#include <QString>
#include <QStringList>

namespace virn::authoring {

/// A command of virnquest: its name, the function that runs it (commands.h) and what it does.
struct CommandEntry
{
    const char* name;
    int (*run)(const QStringList&);
    const char* summary;
};

/// The command named `name`, or none.
const CommandEntry* commandNamed(const QString& name);
/// Reports `name` as an unknown command; gives the exit status of a usage error.
int unknownCommand(const QString& name);
/// Prints the program's usage with every command.
void printUsage();

} // namespace virn::authoring
