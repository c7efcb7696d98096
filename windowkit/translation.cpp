#include "windowkit.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace virn::ui {

bool loadToolkitTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // "qtbase" holds the widgets' texts; QLocale() follows LC_ALL, LC_MESSAGES and LANG.
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace virn::ui
