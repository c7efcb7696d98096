#include "toolkittranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace virn::ui {

bool loadToolkitTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // "qtbase" holds the widgets' texts. The user's locale does not choose it: under C or an
    // English locale Qt's texts would be English beside the programs' Russian ones.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace virn::ui
