/*
 * Entry point of virnquest. It handles help and version itself, passes `help` to runHelp, and
 * hands any name found in the command table to that command, which gets the program name followed
 * by the remaining arguments.
 */
#include "commandline.h"
#include "commands.h"
#include "commandtable.h"

#include <QCoreApplication>

using namespace virn::authoring;

#if defined(__SANITIZE_ADDRESS__)
// Graphviz and the font libraries under it keep caches that they never free; their allocations
// are not this program's leaks.
extern "C" const char* __lsan_default_suppressions()
{
    // One "leak:" pattern per line, each matched against the names of the libraries whose
    // allocations are reported.
    return "leak:libgvc.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n"
           "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\n";
}
#endif

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("virnquest"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VIRN_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    // With no command given, the program prints an error and a hint and exits with the usage code.
    if (arguments.size() < 2) {
        printError(QStringLiteral("virnquest: не указана команда"));
        printError(QStringLiteral("Справка: virnquest --help"));
        return kExitUsage;
    }
    const QString& command = arguments.at(1);
    if (command == u"-h" || command == u"--help") {
        printUsage();
        return kExitOk;
    }
    if (command == u"-v" || command == u"--version") {
        printOut(QStringLiteral("virnquest ") + QCoreApplication::applicationVersion());
        return kExitOk;
    }
    if (command == u"help")
        return runHelp(arguments.mid(2));
    if (const CommandEntry* entry = commandNamed(command))
        return entry->run(QStringList{arguments.at(0)} + arguments.mid(2));
    return unknownCommand(command);
}
