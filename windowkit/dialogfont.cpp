#include "dialogfont.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace virn::ui {

namespace {

QString pickSansSerif()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Cyrillic);
    // Liberation Sans is about as wide as the face the windows were drawn for; the wider DejaVu
    // Sans would wrap the fixed texts a word early.
    for (const char* name : {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                             "DejaVu Sans", "Noto Sans", "FreeSans"}) {
        if (families.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QFont msSansSerif(qreal pointSize, bool bold)
{
    static const QString family = pickSansSerif();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont dialogFont()
{
    return msSansSerif(8.25);
}

} // namespace virn::ui
