// The editor's script help and About windows.
#include "controls.h"
#include "frmabout.h"
#include "help.h"
#include "textbox.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace virn::editor;

TEST(EditorHelpWindows, LayoutAndTexts)
{
    help scripts;
    frmAbout about;
    scripts.show();
    about.show();
    const struct
    {
        QWidget* window;
        const char* control; // empty: the window itself
        // The Text1 row is 313 wide in a 310-wide client area. Its text is nullptr because it is
        // neither a label nor a push button, so no text is checked for it.
        QRect geometry;      // pixels; for a window its client area at 0, 0
        const char* text;
    } rows[] = {
        {&scripts, "", {0, 0, 310, 217}, "О скриптах"},
        {&scripts, "Text1", {0, 0, 313, 217}, nullptr},
        {&about, "", {0, 0, 335, 124}, "О программе..."},
        {&about,
         "Label1",
         {8, 8, 313, 41},
         "Virn Level Editor. Программа предназначена для редактирование уровней к программе "
         "VIRN 1.0. "},
        {&about, "Label2", {8, 64, 321, 17}, "Автор: команда Virn, 2026"},
        {&about, "Command1", {128, 96, 97, 25}, "OK"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.window->metaObject()->className()) + " " + row.control);
        // Window rows check the client size, the title, a fixed size and only a close button.
        // Control rows check geometry, plus text for labels and push buttons.
        if (!*row.control) {
            EXPECT_EQ(row.window->rect(), row.geometry);
            EXPECT_EQ(row.window->windowTitle(), row.text);
            EXPECT_EQ(row.window->minimumSize(), row.window->maximumSize()) << "a fixed border";
            const Qt::WindowFlags flags = row.window->windowFlags();
            EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
            continue;
        }
        QWidget* control = &virn::testing::control(*row.window, row.control);
        EXPECT_EQ(control->geometry(), row.geometry);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->text(), row.text);
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), row.text);
        }
    }
    // The help window has a taskbar entry of its own; About stays out of it, with its owner.
    EXPECT_EQ(scripts.parentWidget(), nullptr);
    EXPECT_EQ(scripts.windowType(), Qt::Window);
    EXPECT_EQ(about.windowType(), Qt::Dialog);
    EXPECT_EQ(scripts.focusWidget(), virn::testing::control<TextBox>(scripts, "Text1").editor());
    EXPECT_EQ(about.focusWidget(), &virn::testing::control<QPushButton>(about, "Command1"));
    EXPECT_TRUE(virn::testing::control<QLabel>(about, "Label1").wordWrap());
}

TEST(EditorHelpWindows, TheScriptHelpShowsItsStoredTextLineForLine)
{
    const QString& text = help::kText;
    ASSERT_TRUE(text.endsWith("\r\n")) << "the last line ends with CR LF too";
    // The final CR LF is chopped before splitting, so there is no empty 26th item.
    const QStringList lines = text.chopped(2).split("\r\n");
    ASSERT_EQ(lines.size(), 25);
    EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n"))) << "no bare line feeds";
    EXPECT_EQ(lines[0], "VIRN Level Editor Script Help");
    EXPECT_EQ(lines[1], QString(97, '-'));
    EXPECT_EQ(lines[24], QString(97, '-'));
    QList<int> endingInABlank;
    // The numbers of lines ending in a blank are collected 1-based, to match the list below. No
    // line may end in two blanks.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith(' '))
            endingInABlank.append(i + 1);
        EXPECT_FALSE(lines[i].endsWith("  ")) << "line " << i + 1;
    }
    EXPECT_EQ(endingInABlank, QList<int>({7, 9, 10, 16, 17, 18, 19, 20, 22, 23}));
    EXPECT_EQ(lines[10], "напр: % 3  (здесь между % и 3 стоит пробел!).");
    EXPECT_EQ(lines[13], "Если оператор 1, то можно писать  без \";\" напр % 3");
    EXPECT_EQ(text.count("  "), 2) << "the two double blanks and no other";

    help window;
    window.show();
    auto* box = &virn::testing::control<TextBox>(window, "Text1");
    EXPECT_EQ(box->text(), text);
    // Taller than the box, so it scrolls; the hyphen lines wrap, nothing scrolls sideways.
    auto* edit = qobject_cast<QPlainTextEdit*>(box->editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_GT(edit->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const auto height = [&](int block) {
        return edit->document()
            ->documentLayout()
            ->blockBoundingRect(edit->document()->findBlockByNumber(block))
            .height();
    };
    EXPECT_GT(height(1), 1.5 * height(0)) << "the hyphen line takes more than one line";
    EXPECT_FALSE(edit->isReadOnly()) << "the author may type; nothing is kept";
}

TEST(EditorHelpWindows, AboutClosesByItsButtonEnterOrEsc)
{
    const struct
    {
        const char* name;
        // Each way gets a fresh dialog. Key_unknown marks the click case, which the loop sends to
        // Command1 instead of a key.
        Qt::Key key; // Qt::Key_unknown: a click on OK
    } ways[] = {
        {"OK", Qt::Key_unknown},
        {"Enter", Qt::Key_Return},
        {"Esc", Qt::Key_Escape},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        frmAbout about;
        about.show();
        ASSERT_TRUE(about.isVisible());
        if (way.key == Qt::Key_unknown)
            virn::testing::control<QPushButton>(about, "Command1").click();
        else
            QTest::keyClick(&about, way.key);
        EXPECT_FALSE(about.isVisible());
    }
}
