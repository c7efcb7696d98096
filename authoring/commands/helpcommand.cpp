#include "commandline.h"
#include "commands.h"
#include "commandtable.h"

#include <QCoreApplication>

namespace virn::authoring {

// virnquest help [COMMAND]: the help of the program, or that of one command as its --help.
int runHelp(const QStringList& arguments)
{
    if (arguments.size() > 1) {
        printError(QStringLiteral("virnquest help: лишний аргумент «%1»").arg(arguments.at(1)));
        printError(QStringLiteral("Справка: virnquest --help"));
        return kExitUsage;
    }
    const QString asked = arguments.isEmpty() ? QString() : arguments.first();
    if (asked.isEmpty() || asked == u"help" || asked == u"-h" || asked == u"--help") {
        printUsage();
        return kExitOk;
    }
    const CommandEntry* entry = commandNamed(asked);
    if (!entry)
        return unknownCommand(asked);
    return entry->run({QCoreApplication::arguments().at(0), QStringLiteral("--help")});
}

} // namespace virn::authoring
