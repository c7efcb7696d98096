/*
 * Sets up the Qt application so message boxes carry the title, Qt's own texts come from the
 * Russian translation, and the dialog font applies; every event dispatch passes through notify,
 * where an escaped exception is reported and ends the program.
 */
#include "application.h"

#include "dialogfont.h"
#include "fatalerror.h"
#include "toolkittranslation.h"

#include <exception>

namespace virn::ui {

Application::Application(int& argc, char** argv, const QString& title) : QApplication(argc, argv)
{
    setApplicationTitle(title);
    setApplicationName(title);
    loadToolkitTranslation(*this);
    setFont(dialogFont());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // reportEscaped never returns, so no value is needed after the catch.
        reportEscaped(error);
    }
}

} // namespace virn::ui
