/*
 * Builds the fixed-size About dialog: an OK button, two one-pixel strips that draw an etched
 * separator, and plain-text labels at fixed places. The title and version labels are created with
 * placeholder text and filled in afterwards, along with the caption, from the application's title
 * and the version macros.
 */
#include "frmabout.h"

#include "application.h"
#include "dialogfont.h"
#include "fatalerror.h"
#include "playericon.h"
#include "twips.h"
#include "windowframe.h"

#include <QLabel>
#include <QPushButton>

namespace virn {

namespace {

// Plain text keeps the given text from being read as rich text; the wrapped text starts at the top
// left of the fixed rectangle.
QLabel* createLabel(QWidget* parent, const char* name, const QRect& rect, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

// One line of the separator `Line1`: a strip filled with its colour.
QWidget* createLine(QWidget* parent, int index, const QRect& rect, const QColor& colour)
{
    // Both strips share the name Line1; the index property tells them apart.
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("Line1"));
    line->setProperty("index", index);
    line->setGeometry(rect);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    // With background filling on, the Window colour paints the whole one-pixel-high rectangle, so
    // the widget shows as a solid strip.
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, ui::fixedWindowFlags(Qt::Dialog, ui::Border::FixedSingle))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowIcon(playerIcon());
    setFont(ui::dialogFont());
    setFixedSize(ui::px(4155), ui::px(3060));

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(ui::pxRect(2760, 2640, 1260, 345));
    // As the default button, OK is activated by Enter anywhere in the dialog.
    cmdOK->setDefault(true);

    // Line1 is an etched separator from (8, 152) to (272, 152): the grey line on that row, the
    // white one on the row under it.
    const QRect lineRect(ui::px(120), ui::px(2280), ui::px(4080) - ui::px(120), 1);
    createLine(this, 1, lineRect, QColor(128, 128, 128));
    createLabel(this, "lblDescription", ui::pxRect(120, 960, 3885, 1170),
                QStringLiteral(" Распространение данной программы будет всячески поощрятся ;).  "
                               "поэтому вы используете ее на свой страх и риск. "));
    QLabel* lblTitle = createLabel(this, "lblTitle", ui::pxRect(120, 120, 3885, 360),
                                   QStringLiteral("Application Title"));
    lblTitle->setFont(ui::msSansSerif(13.5, true));
    // The same rectangle one pixel lower, for the white half of the etched line.
    createLine(this, 0, lineRect.translated(0, 1), Qt::white);
    QLabel* lblVersion =
        createLabel(this, "lblVersion", ui::pxRect(120, 600, 3885, 225), QStringLiteral("Версия"));
    lblVersion->setFont(ui::msSansSerif(8.25, true));
    // The disclaimer label starts empty and nothing here sets it.
    createLabel(this, "lblDisclaimer", ui::pxRect(120, 2400, 2415, 585), QString());

    // What the window computes when it loads, in this order.
    setWindowTitle(QStringLiteral("About ") + ui::applicationTitle());
    // Each arg() fills the lowest-numbered placeholder left, so major, minor and patch fill %1, %2
    // and %3 in turn.
    lblVersion->setText(QStringLiteral("Версия %1.%2.%3")
                            .arg(VIRN_VERSION_MAJOR)
                            .arg(VIRN_VERSION_MINOR)
                            .arg(VIRN_VERSION_PATCH));
    // Replaces the "Application Title" placeholder given when the label was made.
    lblTitle->setText(ui::applicationTitle());

    connect(cmdOK, &QPushButton::clicked, this, ui::guarded([this] { close(); }));
}

} // namespace virn
