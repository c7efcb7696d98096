#include "application.h"

#include "dialogfont.h"
#include "fatalerror.h"
#include "toolkittranslation.h"

#include <exception>

namespace virn::ui {

namespace {

QString& titleStorage()
{
    static QString title;
    return title;
}

} // namespace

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
        reportEscaped(error);
    }
}

QString applicationTitle()
{
    return titleStorage();
}

void setApplicationTitle(const QString& title)
{
    titleStorage() = title;
}

} // namespace virn::ui
