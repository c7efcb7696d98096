// Virnedit, the level editor: its one window edits the quest data.mdb in the working folder.
#include "application.h"
#include "editoricon.h"
#include "frmvirn.h"
#include "graphicalsession.h"

int main(int argc, char** argv)
{
    if (!virn::ui::graphicalSessionAvailable(argc, argv))
        return 1;
    virn::ui::Application app(argc, argv, QStringLiteral("Virnedit"));
    app.setWindowIcon(virn::editor::editorIcon());
    virn::editor::frmvirn window;
    window.show();
    return app.exec();
}
