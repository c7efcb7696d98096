// The how-to-play and About windows of the player on Qt's offscreen platform: geometry, fonts
// and texts as designed.
#include "controls.h"
#include "dialogfont.h"
#include "frmabout.h"
#include "frmhowto.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using virn::testing::control;
namespace ui = virn::ui;

namespace {

// What both help windows share: owned by the main window, fixed dialog border with the close
// box alone, not in the taskbar, the program's icon and the standard dialog font.
void expectHelpWindow(const QWidget& w, const QWidget& owner, const QSize& clientArea)
{
    EXPECT_EQ(w.parentWidget(), &owner);
    EXPECT_EQ(w.windowType(), Qt::Dialog) << "a dialog of its owner is not in the taskbar";
    EXPECT_EQ(w.size(), clientArea);
    // Equal minimum and maximum sizes make the window fixed-size.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the user cannot resize it";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    // The icon must offer a 32x32 image.
    EXPECT_TRUE(w.windowIcon().availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(w.font().family(), ui::dialogFont().family());
    // Two pixels of slack allow for rounding. With the owner at 402x274 and HowTo at 322x153, the
    // vertical offset is (274 - 153) / 2 = 60.5.
    EXPECT_LE((w.geometry().center() - owner.geometry().center()).manhattanLength(), 2)
        << "centred over its owner";
}

// Before each test, a plain owner window is shown at a fixed geometry and waited on until exposed.
// open() then creates a help window as its child and keeps it in shown.
class HelpWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner.setGeometry(200, 150, 402, 274);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    template <typename W> W& open()
    {
        // shown is declared after owner, so it is destroyed first and deletes the dialog before
        // owner's destructor could delete that child again.
        shown.reset(new W(&owner));
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        // The cast matches the type just created with new W.
        return static_cast<W&>(*shown);
    }

    QWidget owner;
    std::unique_ptr<QWidget> shown;
};

TEST_F(HelpWindowTest, HowToPlayAsDesigned)
{
    auto& w = open<virn::frmHowTo>();
    expectHelpWindow(w, owner, QSize(322, 153));
    EXPECT_EQ(w.windowTitle(), "Как играть");

    const auto& box = control<QPlainTextEdit>(w, "frmHowTo");
    // The text box is one pixel narrower than the 322 px client area.
    EXPECT_EQ(box.geometry(), QRect(0, 0, 321, 153));
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_TRUE(box.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(box.hasFocus()) << "its only control, tab index 0";

    // Each block is one line of the source text, trailing spaces included.
    QStringList lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    const QStringList expected = {
        "Для игры вы должны выбрать 1 из перечисленных ниже ",
        "ответов. + Составитель карты квеста может спрятать 1 ",
        "секретное действие, оно не отображается на экране, но ",
        "его можно ввести с клавиатуры. Поэтому я рекомендую ",
        "внимателно следить за текстом истории. ",
        QString(99, QLatin1Char('-')),
        "", // the CR LF after the hyphens opens an empty last line
    };
    EXPECT_EQ(lines, expected);
    EXPECT_GT(box.document()->findBlockByNumber(5).layout()->lineCount(), 1)
        << "the line of hyphens wraps at the box's width";
}

TEST_F(HelpWindowTest, NoLineOfTheHowToTextWrapsEarly)
{
    // The face the window was drawn for is missing here; the substitute must be as narrow.
    const QStringList installed = QFontDatabase::families(QFontDatabase::Cyrillic);
    // The substitute face is checked only when the designed face is missing and Liberation Sans is
    // present. The line counts below must hold in whatever face the box uses.
    if (!installed.contains("MS Sans Serif") && installed.contains("Liberation Sans")) {
        EXPECT_EQ(ui::dialogFont().family(), "Liberation Sans");
    }
    auto& w = open<virn::frmHowTo>();
    const auto& box = control<QPlainTextEdit>(w, "frmHowTo");
    // The first five blocks are the prose lines, and each must fit on one layout line.
    for (int line = 0; line < 5; ++line) {
        const QTextBlock block = box.document()->findBlockByNumber(line);
        SCOPED_TRACE(block.text().toStdString());
        EXPECT_EQ(block.layout()->lineCount(), 1) << "in " << box.font().family().toStdString();
    }
}

TEST_F(HelpWindowTest, AboutAsDesigned)
{
    auto& w = open<virn::frmAbout>();
    expectHelpWindow(w, owner, QSize(277, 204));
    EXPECT_EQ(w.windowTitle(), "About Virn");

    struct FontRow
    {
        qreal pointSize;
        bool bold;
    };
    // The default label font is the dialog font's size, not bold.
    const FontRow standard{ui::dialogFont().pointSizeF(), false};
    struct LabelRow
    {
        const char* name;
        QRect rect;
        QString text;
        FontRow font;
    };
    const LabelRow labels[] = {
        {"lblDescription",
         {8, 64, 259, 78},
         " Распространение данной программы будет всячески поощрятся ;).  поэтому вы используете "
         "ее на свой страх и риск. ",
         standard},
        {"lblTitle", {8, 8, 259, 24}, "Virn", {13.5, true}},
        {"lblVersion", {8, 40, 259, 15}, "Версия 1.1.0", {8.25, true}},
        {"lblDisclaimer", {8, 160, 161, 39}, "", standard},
    };
    for (const LabelRow& row : labels) {
        SCOPED_TRACE(row.name);
        const auto& label = control<QLabel>(w, row.name);
        EXPECT_EQ(label.geometry(), row.rect);
        EXPECT_EQ(label.text(), row.text);
        // Every label uses the family that msSansSerif resolves to, whatever face is installed.
        EXPECT_EQ(label.font().family(), ui::msSansSerif(8.25).family());
        EXPECT_EQ(label.font().pointSizeF(), row.font.pointSize);
        EXPECT_EQ(label.font().bold(), row.font.bold);
        EXPECT_FALSE(label.font().italic() || label.font().underline() || label.font().strikeOut());
        EXPECT_EQ(label.alignment(), Qt::AlignLeft | Qt::AlignTop);
        EXPECT_TRUE(label.wordWrap());
    }
    const auto& ok = control<QPushButton>(w, "cmdOK");
    EXPECT_EQ(ok.geometry(), QRect(184, 176, 84, 23));
    EXPECT_EQ(ok.text(), "OK");
    EXPECT_EQ(ok.font(), w.font());
    EXPECT_TRUE(ok.hasFocus());

    // children() lists the widgets in creation order. Each entry is the object name followed by
    // its "index" property, which adds nothing when a widget has none.
    QStringList creationOrder;
    for (const QObject* child : w.children())
        if (child->isWidgetType())
            creationOrder << child->objectName() + child->property("index").toString();
    EXPECT_EQ(creationOrder, QStringList({"cmdOK", "Line11", "lblDescription", "lblTitle", "Line10",
                                          "lblVersion", "lblDisclaimer"}));

    // Line1 across the window at y 152 from x 8 to 272: grey drawn over white.
    const QImage drawn = w.grab().toImage();
    for (int x : {8, 140, 271}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(drawn.pixelColor(x, 152), QColor(128, 128, 128));
        EXPECT_EQ(drawn.pixelColor(x, 153), QColor(Qt::white));
    }
    EXPECT_NE(drawn.pixelColor(7, 152), QColor(128, 128, 128));
    EXPECT_NE(drawn.pixelColor(272, 152), QColor(128, 128, 128));
}

} // namespace
