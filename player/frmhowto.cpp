/*
 * Builds the fixed-size how-to-play dialog: a window-filling, read-only text box holding a fixed
 * instruction text, which can be selected and scrolled but not edited.
 */
#include "frmhowto.h"

#include "dialogfont.h"
#include "playericon.h"
#include "twips.h"
#include "windowframe.h"

#include <QPlainTextEdit>

namespace virn {

namespace {

// Six lines, each ended by CR LF; the spaces at the ends of lines 1 to 5 belong to the text.
QString howToText()
{
    // The sixth line is 99 hyphens and a final CR LF.
    return QStringLiteral("Для игры вы должны выбрать 1 из перечисленных ниже \r\n"
                          "ответов. + Составитель карты квеста может спрятать 1 \r\n"
                          "секретное действие, оно не отображается на экране, но \r\n"
                          "его можно ввести с клавиатуры. Поэтому я рекомендую \r\n"
                          "внимателно следить за текстом истории. \r\n") +
           QString(99, QLatin1Char('-')) + QStringLiteral("\r\n");
}

} // namespace

frmHowTo::frmHowTo(QWidget* parent)
    : QDialog(parent, ui::fixedWindowFlags(Qt::Dialog, ui::Border::FixedSingle))
{
    setObjectName(QStringLiteral("frmHowTo"));
    setWindowTitle(QStringLiteral("Как играть"));
    setWindowIcon(playerIcon());
    setFont(ui::dialogFont());
    setFixedSize(ui::px(4830), ui::px(2295));

    // The text box bears the window's own name.
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("frmHowTo"));
    text->setAccessibleName(QStringLiteral("Как играть"));
    text->setGeometry(ui::pxRect(0, 0, 4815, 2295));
    text->setReadOnly(true);
    // Mouse and keyboard can select and copy the text but cannot change it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The vertical scroll bar is kept even when the text fits, and long lines wrap at the box's
    // width instead of scrolling sideways.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and Shift+Tab move the focus out of the box rather than being kept by it.
    text->setTabChangesFocus(true);
    text->setPlainText(howToText());
}

} // namespace virn
