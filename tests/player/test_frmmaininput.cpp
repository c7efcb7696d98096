// The player's main window on Qt's offscreen platform: PlayerView on the real controls and
// the clicks and keys that select a choice and press Go.
#include "controls.h"
#include "frmmain.h"
#include "mainwindowtest.h"
#include "tempquest.h"
#include "typing.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextLayout>
#include <QWindow>

#include <cstdio>
#include <functional>

using namespace virn::testing;
using virn::frmMain;
namespace ui = virn::ui;

namespace {

// Each PlayerView setter is checked against the Qt control it drives. The value is read back both
// through the getter and from the widget itself, so a setter that only stores a value fails here.
TEST_F(MainWindowTest, PlayerViewOnTheControls)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    auto& hist = control<QPlainTextEdit>(w, "hist");
    auto& act = control<QLineEdit>(w, "act");

    // The first room's story has one CR LF between its two lines. If that pair counted as two
    // breaks, an extra empty entry would appear between them.
    EXPECT_EQ(storyLines(hist), QStringList({"Строка один", "Строка два"}))
        << "one break per CR LF";
    w.SetStory(QStringLiteral("a\r\n\r\nb\nc"));
    // Traced: "a\r\n\r\nb\nc" gives "a", then an empty line from the second CR LF, and the bare LF
    // still breaks "b" from "c", so four lines.
    EXPECT_EQ(storyLines(hist), QStringList({"a", "", "b", "c"}));
    w.SetStory(QStringLiteral("слово ").repeated(100));
    // processEvents lets the box lay out the new text before the first block's line count is read.
    QCoreApplication::processEvents();
    // 100 copies of the six-character "слово " make a single block of 600 characters. That is far
    // wider than the box, so more than one layout line means wrapping is on.
    EXPECT_GT(hist.document()->begin().layout()->lineCount(), 1) << "long lines wrap";

    struct CaptionRow
    {
        const char* what;
        QString text;
    };
    // Each row becomes both choice 2's caption and the window title. The rows cover text that Qt
    // treats specially, "&" as a button mnemonic and "[*]" as the modified mark in titles, besides
    // the plain, empty and "non" strings.
    const CaptionRow captions[] = {
        {"plain", QStringLiteral("Открыть дверь")},
        {"ampersand", QStringLiteral("Tom & Jerry")},
        {"ampersand before a letter", QStringLiteral("&Выйти")},
        {"doubled ampersand", QStringLiteral("a && b")},
        {"the hiding mark", QStringLiteral("non")},
        {"empty", QString()},
        {"modified mark of Qt titles", QStringLiteral("[*] звёзды [*][*]")},
    };
    for (const CaptionRow& row : captions) {
        SCOPED_TRACE(row.what);
        w.SetChoiceCaption(2, row.text);
        EXPECT_EQ(w.GetChoiceCaption(2), row.text);
        // QKeySequence::mnemonic gives the key an "&" in the shown text would bind. It must stay
        // empty for every row, even "&Выйти", while the getter above still returns the caption as
        // it was set.
        EXPECT_TRUE(QKeySequence::mnemonic(choice(w, 2).text()).isEmpty())
            << "an \"&\" in a room's caption makes no access key";
        w.SetTitle(row.text);
        EXPECT_EQ(w.GetTitle(), row.text);
        // The platform window's title is compared too, because that is where a "[*]" mark would
        // have been dropped or an asterisk shown.
        EXPECT_EQ(w.windowHandle()->title(), row.text) << "the title is shown as written";
    }

    // Choice 3 is selected before it is hidden. This checks that SetChoiceVisible changes
    // visibility alone, with the checked state and the caption surviving a hide and show.
    w.SelectChoice(3);
    w.SetChoiceVisible(3, false);
    EXPECT_TRUE(choice(w, 3).isHidden());
    EXPECT_TRUE(choice(w, 3).isChecked()) << "hiding keeps the selection";
    EXPECT_EQ(w.GetChoiceCaption(3), "Направо") << "and the caption";
    w.SetChoiceVisible(3, true);
    EXPECT_TRUE(choice(w, 3).isVisible());
    EXPECT_TRUE(choice(w, 3).isChecked());

    act.clear();
    act.setFocus();
    // The text reaches the focused box as typed input rather than through SetActionText, so
    // GetActionText must read the control itself.
    typeText(&act, QStringLiteral("Осмотреться"));
    EXPECT_EQ(w.GetActionText(), "Осмотреться") << "what the user typed";
    // 40000 copies of one Cyrillic letter is past QLineEdit's default maxLength of 32767. The
    // round trip is equal only if that limit was lifted.
    const QString longAction(40000, QChar(0x0436));
    w.SetActionText(longAction);
    EXPECT_EQ(w.GetActionText(), longAction) << "no length limit";
    w.SetActionVisible(false);
    EXPECT_TRUE(act.isHidden());
    w.SetActionVisible(true);
    EXPECT_TRUE(act.isVisible());
    w.SetGoEnabled(false);
    EXPECT_FALSE(control(w, "go_next").isEnabled());
    w.SetGoEnabled(true);
    EXPECT_TRUE(control(w, "go_next").isEnabled());

    w.ShowMessage(QStringLiteral(" Привет, мир! "));
    // The text is compared with its leading and trailing spaces, so ShowMessage must pass it on
    // untrimmed.
    EXPECT_EQ(messages, QStringList({" Привет, мир! "}));
}

// SelectChoice must run the choice's click handling synchronously: the action box already holds
// the caption when the call returns.
TEST_F(MainWindowTest, SelectChoiceClicksTheButtonBeforeItReturns)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    auto& group = *choice(w, 1).group();
    // The four choices form one exclusive QButtonGroup, so checkedButton names the single
    // selection.
    EXPECT_TRUE(group.exclusive());
    EXPECT_EQ(group.buttons().size(), 4);

    // "набрано" is a marker. Had PickChoice not run by the time SelectChoice returned, the box
    // would still show it.
    w.SetActionText(QStringLiteral("набрано"));
    w.SelectChoice(2);
    EXPECT_EQ(w.GetActionText(), "Tom & Jerry") << "PickChoice(2) ran inside SelectChoice";
    EXPECT_EQ(group.checkedButton(), &choice(w, 2));

    w.SelectChoice(4); // hidden by the first display: it keeps its initial caption
    EXPECT_EQ(w.GetActionText(), "Вопрос4");
    EXPECT_EQ(group.checkedButton(), &choice(w, 4));
    EXPECT_TRUE(choice(w, 4).isHidden());

    // Inside the engine: Go runs "% 2", whose ShowRoom selects choice 1 of room 2. That
    // choice is hidden ("non"), and its click still puts "non" into the action box.
    play(1);
    // The new title shows that Go ran the "% 2" script and reached room 2.
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Тупик");
    EXPECT_EQ(group.checkedButton(), &choice(w, 1));
    EXPECT_TRUE(choice(w, 1).isHidden());
    EXPECT_EQ(w.GetActionText(), "non");

    // A click on the selected button copies its caption again over what was typed.
    w.SelectChoice(2);
    control<QLineEdit>(w, "act").setText(QStringLiteral("что-то"));
    // In an exclusive group a click on the checked button leaves it checked, yet the click must
    // still copy choice 2's caption over "что-то".
    click(choice(w, 2));
    EXPECT_EQ(w.GetActionText(), "Назад");
}

TEST_F(MainWindowTest, EveryWayOfSelectingAChoiceActsAsOneClick)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    auto& act = control<QLineEdit>(w, "act");
    // Each PickChoice leaves a mark on the caption that it copied, so a second one would copy
    // the marked caption: the action box shows how many ran.
    QObject::connect(&act, &QLineEdit::textChanged, &w, [&w](const QString& text) {
        for (int n = 1; n <= 4; ++n)
            if (w.GetChoiceCaption(n) == text)
                w.SetChoiceCaption(n, text + "*");
    });
    // The button is driven through its accessibility interface. The ASSERTs return from this
    // lambda only, recording a failure when no Toggle action is offered.
    auto toggle = [](QRadioButton& button) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    // Each row pairs a way of selecting with the choice it should end on. Down from choice 2
    // reaches 3, and Space on the focused choice 1 checks it.
    const struct
    {
        const char* name;
        int n;
        std::function<void(frmMain&)> select;
    } ways[] = {
        {"the accessibility action Toggle", 3, [&](frmMain& w) { toggle(choice(w, 3)); }},
        {"a mouse click", 2, [](frmMain& w) { click(choice(w, 2)); }},
        {"an arrow key in the group", 3,
         [](frmMain& w) {
             choice(w, 2).setFocus();
             QTest::keyClick(&choice(w, 2), Qt::Key_Down);
         }},
        {"the space bar", 1,
         [](frmMain& w) {
             choice(w, 1).setFocus();
             QTest::keyClick(&choice(w, 1), Qt::Key_Space);
         }},
        {"SelectChoice", 2, [](frmMain& w) { w.SelectChoice(2); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The box is reset and the caption read before each way, so one row's marks cannot make
        // the next row pass.
        act.setText(QStringLiteral("набрано"));
        const QString caption = w.GetChoiceCaption(way.n);
        way.select(w);
        // A way that only moved the focus without checking a button fails here.
        EXPECT_EQ(choice(w, 1).group()->checkedButton(), &choice(w, way.n));
        EXPECT_EQ(w.GetActionText(), caption) << "one PickChoice, before the call returned";
    }
    // No way of selecting may run a script that shows a message.
    EXPECT_TRUE(messages.isEmpty());
}

// Enter presses Go wherever the focus is; Go then runs the action box, here the caption of
// choice 2, whose script shows a message.
TEST_F(MainWindowTest, EnterPressesGoFromEveryControl)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    const struct
    {
        const char* name;
        const char* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } rows[] = {
        {"the first choice", "q1", Qt::Key_Return, Qt::NoModifier},
        {"the selected choice", "q2", Qt::Key_Return, Qt::NoModifier},
        {"another choice", "q3", Qt::Key_Return, Qt::NoModifier},
        {"Go itself", "go_next", Qt::Key_Return, Qt::NoModifier},
        {"the action box", "act", Qt::Key_Return, Qt::NoModifier},
        {"the story box", "hist", Qt::Key_Return, Qt::NoModifier},
        {"the keypad's Enter in the story box", "hist", Qt::Key_Enter, Qt::KeypadModifier},
        {"the keypad's Enter on a choice", "q3", Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        // Choice 2 is reselected every round so each key press starts from the same action text.
        w.SelectChoice(2);
        control(w, row.control).setFocus();
        // The ASSERT confirms the focus really moved, read-only story box included, before the key
        // is sent to the focused widget.
        ASSERT_EQ(QApplication::focusWidget(), &control(w, row.control));
        // Return and the keypad's Enter, which carries KeypadModifier, are both covered.
        QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
        EXPECT_EQ(messages, QStringList({"Мультфильм"})) << "the box that Go opened, answered";
        // An unchanged title shows the script that ran kept the player in the same room.
        EXPECT_EQ(w.GetTitle(), "Virn 1.0-Перекрёсток") << "msg keeps the room";
        // Go is pressed without taking the focus from the control where Enter was typed.
        EXPECT_EQ(QApplication::focusWidget(), &control(w, row.control)) << "the focus stays";
    }
}

TEST_F(MainWindowTest, EnterOnADisabledGoDoesNothing)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    w.SetActionText(QStringLiteral("тайна")); // the secret action ends the game in room 3
    click(control<QPushButton>(w, "go_next"));
    ASSERT_EQ(messages, QStringList({"Вы нашли тайник"}));
    messages.clear();
    // Once the game has ended Go is disabled. The click below refills the action box, so a Go that
    // ignored its state would record a new message.
    ASSERT_FALSE(control(w, "go_next").isEnabled()) << "the ended state";
    ASSERT_TRUE(choice(w, 4).isVisible());
    click(choice(w, 4)); // fills the hidden action box with a script that would show a message
    // Both a choice and the story box are tried, since Enter is handled wherever the focus is.
    for (const char* focused : {"q4", "hist"}) {
        SCOPED_TRACE(focused);
        control(w, focused).setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // should do nothing
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(control(w, "go_next").isEnabled());
    }
}

TEST_F(MainWindowTest, ArrowKeysSelectTheChoiceTheyMoveTo)
{
    struct ArrowRow
    {
        const char* name;
        int from; // the focused choice, none selected
        Qt::Key key;
        int hidden;  // a choice hidden before the key, 0 for none
        int reached; // 0: the key should do nothing
    };
    // Right and Left act as Down and Up in the single column. A hidden choice is passed over, and
    // at either end the key does nothing.
    const ArrowRow rows[] = {
        {"Down from the first choice at the start", 1, Qt::Key_Down, 0, 2},
        {"Right moves down the column", 1, Qt::Key_Right, 0, 2},
        {"Up", 3, Qt::Key_Up, 0, 2},
        {"Left moves up the column", 3, Qt::Key_Left, 0, 2},
        {"Down passes over a hidden choice", 1, Qt::Key_Down, 2, 3},
        {"Up passes over a hidden choice", 3, Qt::Key_Up, 2, 1},
        {"Down from the last visible choice", 3, Qt::Key_Down, 0, 0}, // q4 is hidden ("non")
        {"Up from the first choice", 1, Qt::Key_Up, 0, 0},
    };
    dir.createQuest(kQuest);
    for (const ArrowRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row opens its own window and drops it with window.reset() at the end. Every row
        // therefore starts with no choice checked, which the ASSERT below confirms.
        frmMain& w = openPlayer();
        if (row.hidden)
            w.SetChoiceVisible(row.hidden, false);
        choice(w, row.from).setFocus();
        // The marker stays in the action box only when the key selected nothing.
        w.SetActionText(QStringLiteral("набрано"));
        ASSERT_EQ(choice(w, 1).group()->checkedButton(), nullptr);

        QTest::keyClick(&choice(w, row.from), row.key);
        if (row.reached) {
            EXPECT_EQ(choice(w, 1).group()->checkedButton(), &choice(w, row.reached));
            EXPECT_EQ(QApplication::focusWidget(), &choice(w, row.reached))
                << "the focus frame is on the selected choice";
            EXPECT_EQ(w.GetActionText(), w.GetChoiceCaption(row.reached)) << "PickChoice ran";
        } else {
            // At the ends the key neither wraps around nor checks the focused button, and the
            // focus does not move.
            EXPECT_EQ(choice(w, 1).group()->checkedButton(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), &choice(w, row.from));
            EXPECT_EQ(w.GetActionText(), "набрано");
        }
        window.reset();
    }
}

// What the keyboard user saw go wrong: the frame on one choice, Go taking another.
TEST_F(MainWindowTest, ArrowsThenTabAndEnterPlayTheChoiceTheFrameIsOn)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    // As in the arrow-key test, Down from q1 checks and focuses q2 and copies its caption.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // q1 has the focus at the start
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &control(w, "go_next")) << "the tab order as before";
    // Return on Go runs the action box, which holds choice 2's caption, so the script of the
    // framed choice must run.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(messages, QStringList({"Мультфильм"})) << "the script of choice 2";

    // Shift+Tab returns to the group's checked button. Down then moves to choice 3, and Return
    // presses Go with its caption.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), &choice(w, 2)) << "back on the selected choice";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Финиш") << "choice 3, \"% 3\"";
}

} // namespace
