// The player: its main window on the quest in the working folder, until that window closes.
#include "application.h"
#include "frmmain.h"
#include "graphicalsession.h"

int main(int argc, char** argv)
{
    if (!virn::ui::graphicalSessionAvailable(argc, argv))
        return 1;
    virn::ui::Application app(argc, argv, QStringLiteral("Virn"));
    virn::frmMain window;
    window.show();
    return app.exec();
}
