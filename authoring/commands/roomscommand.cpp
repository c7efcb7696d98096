/*
 * Lists a quest's rooms in order. Parses the command line, opens the quest file (the one named, or
 * the default), writes the room list to standard output, and gives the usage status if the quest
 * cannot be opened.
 */
#include "commandline.h"
#include "commands.h"
#include "roomlist.h"

namespace virn::authoring {

int runRooms(const QStringList& arguments)
{
    CommandLine line(QStringLiteral("rooms"), QStringLiteral("[ФАЙЛ]"),
                     QStringLiteral("Выводит комнаты квеста по порядку с номерами, которыми их "
                                    "называют сценарии: ID,\nназвание, показанные выборы и куда "
                                    "они ведут, секретное действие, концовки.\n%1")
                         .arg(kQuestFileHelp));
    if (const auto status = line.parse(arguments))
        return *status;
    // openQuest reports its own failure, so an empty result only needs the exit status here.
    const auto quest = openQuest(line.questFile());
    if (!quest)
        return kExitUsage;
    writeOut(roomList(*quest));
    return kExitOk;
}

} // namespace virn::authoring
