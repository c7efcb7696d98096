// virn-launcher: lists the quests to play or edit, or plays the quest file it is given.
#include "application.h"
#include "graphicalsession.h"
#include "launcherapp.h"

int main(int argc, char** argv)
{
    if (!virn::ui::graphicalSessionAvailable(argc, argv))
        return 1;
    virn::ui::Application app(argc, argv, QStringLiteral("Virn"));
    return virn::launcher::run(app);
}
