/*
 * Keeps the application title in a function-local static that setApplicationTitle overwrites and
 * applicationTitle returns by value.
 */
#include "applicationtitle.h"

namespace virn::ui {

namespace {

QString& titleStorage()
{
    static QString title;
    return title;
}

} // namespace

QString applicationTitle()
{
    return titleStorage();
}

void setApplicationTitle(const QString& title)
{
    titleStorage() = title;
}

} // namespace virn::ui
