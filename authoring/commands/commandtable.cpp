/*
 * Holds the table of virnquest's twelve commands: for each, its name, its run function and a
 * one-line summary. printUsage lists the commands in table order. commandNamed looks a name up in
 * the same table, and unknownCommand reports a miss with status 2. "help" is not in the table, so
 * commandNamed gives nothing for it.
 */
#include "commandtable.h"

#include "commandline.h"
#include "commands.h"

#include <array>

namespace virn::authoring {

namespace {

// The order of the entries here is the order of the command list printed by printUsage.
const std::array<CommandEntry, 12> kCommands = {{
    {"new", runNew, "написать начало квеста в текстовом виде, с примером каждой команды"},
    {"check", runCheck, "проверить квест так, как его выполнит игрок"},
    {"rooms", runRooms, "вывести комнаты с номерами, выборами и переходами"},
    {"map", runMap, "нарисовать карту квеста (SVG или DOT)"},
    {"playtest", runPlaytest, "сыграть квест случайным образом и сообщить, что встретилось"},
    {"export", runExport, "записать квест в текстовом виде"},
    {"import", runImport, "собрать файл квеста из текстового вида"},
    {"room", runRoom, "вставить, переместить или удалить комнату в тексте квеста"},
    {"convert", runConvert, "перевести квест Access в наш формат"},
    {"publish", runPublish, "собрать страницу HTML, в которой квест играется в браузере"},
    {"preview", runPreview, "собрать страницу квеста и открыть её в браузере"},
    {"lsp", runLsp, "языковой сервер для редакторов (LSP) по стандартному вводу и выводу"},
}};

} // namespace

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
        // The match is exact and case-sensitive: "Check" finds nothing.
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

} // namespace virn::authoring
