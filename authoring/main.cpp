#include "commandline.h"
#include "commands.h"

#include <QCoreApplication>

#include <array>

using namespace virn::authoring;

namespace {

struct CommandEntry
{
    const char* name;
    int (*run)(const QStringList&);
    const char* summary;
};

const std::array<CommandEntry, 10> kCommands = {{
    {"new", runNew, "написать начало квеста в текстовом виде, с примером каждой команды"},
    {"check", runCheck, "проверить квест так, как его выполнит игрок"},
    {"rooms", runRooms, "вывести комнаты с номерами, выборами и переходами"},
    {"map", runMap, "нарисовать карту квеста (SVG или DOT)"},
    {"playtest", runPlaytest, "сыграть квест случайным образом и сообщить, что встретилось"},
    {"export", runExport, "записать квест в текстовом виде"},
    {"import", runImport, "собрать файл квеста из текстового вида"},
    {"convert", runConvert, "перевести квест Access в наш формат"},
    {"publish", runPublish, "собрать страницу HTML, в которой квест играется в браузере"},
    {"preview", runPreview, "собрать страницу квеста и открыть её в браузере"},
}};

void printUsage()
{
    QString text = QStringLiteral("Использование: virnquest КОМАНДА [параметры] [ФАЙЛ]\n"
                                  "Инструменты автора квестов Virn. ФАЙЛ — квест (по умолчанию "
                                  "data.mdb в рабочей папке).\n\nКоманды:\n");
    for (const CommandEntry& entry : kCommands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromUtf8(entry.name), -9)
                    .arg(QString::fromUtf8(entry.summary));
    text += QStringLiteral("\nСправка по команде: virnquest help КОМАНДА или virnquest КОМАНДА "
                           "--help\n"
                           "  -h, --help     показать эту справку\n"
                           "  -v, --version  показать версию");
    printOut(text);
}

const CommandEntry* commandNamed(const QString& name)
{
    for (const CommandEntry& entry : kCommands) {
        if (name == QString::fromUtf8(entry.name))
            return &entry;
    }
    return nullptr;
}

int unknownCommand(const QString& name)
{
    printError(QStringLiteral("virnquest: неизвестная команда «%1»").arg(name));
    printError(QStringLiteral("Справка: virnquest --help"));
    return kExitUsage;
}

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

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Graphviz and the font libraries under it keep caches that they never free; their allocations
// are not this program's leaks.
extern "C" const char* __lsan_default_suppressions()
{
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
