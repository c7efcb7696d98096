// The player's main window on Qt's offscreen platform: the help windows it opens, how it
// unloads and ends on an error, and whole games of the demo quest by mouse and by keyboard.
#include "controls.h"
#include "frmabout.h"
#include "frmhowto.h"
#include "frmmain.h"
#include "mainwindowtest.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "typing.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

using namespace virn::testing;
using virn::frmMain;
namespace ui = virn::ui;

namespace {

TEST_F(MainWindowTest, HelpWindowsAreBuiltAnewAtEachOpening)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();

    struct Opening
    {
        QString className;
        QString caption;
        QString content;
        bool modalOverTheWindow = false;
        bool closedByItsButton = false;
    };
    QList<Opening> openings;
    int round = 0;
    // The handler receives each window the help commands show. It records the window, then spoils
    // its texts so that a window kept for the next opening would show "испорчено".
    ui::testing::setModalHandler([&](QWidget& shown) {
        Opening opening;
        opening.className = QString::fromLatin1(shown.metaObject()->className());
        opening.caption = shown.windowTitle();
        // Modal over the main window means it is Qt's active modal widget, a child of w, and
        // visible while the handler runs.
        opening.modalOverTheWindow = QApplication::activeModalWidget() == &shown &&
                                     shown.parentWidget() == &w && shown.isVisible();
        if (auto* text = shown.findChild<QPlainTextEdit*>("frmHowTo")) {
            opening.content = text->toPlainText();
            text->setPlainText(QStringLiteral("испорчено")); // must not survive the closing
        }
        for (const char* name : {"lblTitle", "lblVersion", "lblDescription"}) {
            if (auto* label = shown.findChild<QLabel*>(name)) {
                opening.content += label->text() + "|";
                label->setText(QStringLiteral("испорчено"));
            }
        }
        // OK is clicked only in round 0, so the first About closes by its button and the second
        // does not. Both must still be destroyed.
        if (auto* ok = shown.findChild<QPushButton*>("cmdOK"); ok && round % 2 == 0) {
            click(*ok);
            opening.closedByItsButton = shown.isHidden();
        }
        openings << opening;
    });

    // round is captured by reference, which is how the handler knows the pass it is in.
    for (round = 0; round < 2; ++round) {
        command(w, "mnu_HelpHowTo").trigger();
        // Checking right after trigger returns shows the window was deleted, not just hidden, by
        // the time the command finished.
        EXPECT_TRUE(w.findChildren<virn::frmHowTo*>().isEmpty()) << "destroyed when closed";
        command(w, "mnu_HelpAbout").trigger();
        EXPECT_TRUE(w.findChildren<virn::frmAbout*>().isEmpty());
    }

    // Two rounds of two commands give four openings, in the order HowTo, About, HowTo, About.
    ASSERT_EQ(openings.size(), 4);
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.className.toStdString());
        EXPECT_TRUE(opening.modalOverTheWindow);
        EXPECT_FALSE(opening.content.contains("испорчено"));
    }
    EXPECT_EQ(openings[0].className, "virn::frmHowTo");
    EXPECT_EQ(openings[0].caption, "Как играть");
    EXPECT_EQ(openings[1].className, "virn::frmAbout");
    EXPECT_EQ(openings[1].caption, "About Virn");
    EXPECT_TRUE(openings[1].closedByItsButton) << "OK closes the About window";
    for (int i : {0, 1}) {
        // Openings 2 and 3 are the second HowTo and About, compared with 0 and 1.
        EXPECT_EQ(openings[i + 2].caption, openings[i].caption) << "the same at the second opening";
        EXPECT_EQ(openings[i + 2].content, openings[i].content);
    }
    EXPECT_EQ(w.GetTitle(), "Virn 1.0-Перекрёсток") << "the main window is unchanged";
}

TEST_F(MainWindowTest, UnloadStopsTheGameOnceByEitherWay)
{
    struct Way
    {
        const char* name;
        std::function<void(frmMain&)> close;
    };
    const Way ways[] = {
        {"close box",
         [](frmMain& w) {
             QCloseEvent request; // what the platform sends when the close box is clicked
             QCoreApplication::sendEvent(w.windowHandle(), &request);
         }},
        {"Выход", [](frmMain& w) { command(w, "mnu_exit").trigger(); }},
    };
    dir.createQuest(kQuest);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frmMain& w = openPlayer();
        ASSERT_TRUE(w.game().store().isOpen());
        // The close runs from a zero timer so it happens inside exec below. The 5000 ms timer
        // exits with 2, so a window that never closes fails the test instead of hanging it.
        QTimer::singleShot(0, &w, [&] { way.close(w); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
        EXPECT_EQ(QApplication::exec(), 0) << "the last window closed and the program ends";
        EXPECT_FALSE(w.game().store().isOpen()) << "StopGame closed the store";
        EXPECT_FALSE(w.isVisible());
        w.close(); // a second request finds the window unloaded and does nothing more
        EXPECT_FALSE(w.game().store().isOpen());
        EXPECT_TRUE(messages.isEmpty());
        // The unloaded window is destroyed so the next way starts with a fresh one.
        window.reset();
    }
}

TEST_F(MainWindowTest, ErrorsNobodyCatchesAreReportedAndEndTheProgram)
{
    // The threadsafe style runs each death statement in a freshly started copy of the test binary,
    // so the parent's Qt state does not carry into the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        QString quest; // null: no quest file at all
        std::function<void(MainWindowTest&)> act;
        const char* report;
    };
    // Each case ends in an error nothing catches. The expected stderr starts with "Ошибка
    // выполнения" and the error's number in quotes.
    const Case cases[] = {
        {"rand with three alternatives",
         QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, "
                        "dthing) VALUES ('К', 'И', 'Бросить', 'non', 'non', 'non', "
                        "'rand \"% 1,% 2,% 3\"', '', '', '', 'non', '');"),
         [](MainWindowTest& t) { t.play(1); }, "Ошибка выполнения '9':"},
        {"a null script of the chosen action",
         QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, "
                        "dthing) VALUES ('К', 'И', 'Шаг', 'non', 'non', 'non', NULL, '', '', '', "
                        "'non', '');"),
         [](MainWindowTest& t) { t.play(1); }, "Ошибка выполнения '94':"},
        {"New game on an empty table", QStringLiteral(""),
         [](MainWindowTest& t) { command(*t.window, "mnu_FileNew").trigger(); },
         "Ошибка выполнения '3021':"},
        {"no quest file at the start", QString(), [](MainWindowTest&) {},
         "Ошибка выполнения '3024':"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // If the program survived the error, the child would print "the program went on" and exit
        // with 0, failing ExitedWithCode(1). c.report is matched as a regular expression against
        // stderr.
        EXPECT_EXIT(
            {
                if (!c.quest.isNull())
                    dir.createQuest(c.quest);
                openPlayer();
                c.act(*this);
                std::fprintf(stderr, "the program went on\n");
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.report);
    }
}

TEST_F(MainWindowTest, ReportShowsTheNumberAndDescriptionInABoxTitledVirn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir.createQuest(QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, "
                                   "d4, thing, dthing) VALUES ('К', 'И', 'Бросить', 'non', 'non', "
                                   "'non', 'rand \"% 1,% 2,% 3\"', '', '', '', 'non', '');"));
    // The report is the number line, an empty line, then the error's description.
    const std::string report =
        "Ошибка выполнения '9':\n\n" + virn::err::subscriptOutOfRange().description().toStdString();
    EXPECT_EXIT(
        {
            ui::testing::setMessageHandler([](const ui::testing::ShownMessage& message) {
                std::fprintf(stderr, "box [%s] %s\n", qPrintable(message.title),
                             qPrintable(message.text));
            });
            openPlayer();
            play(1);
        },
        ::testing::ExitedWithCode(1), report + "\nbox \\[Virn\\] " + report);
}

TEST_F(MainWindowTest, PlaysTheDemoQuestToAnEndingWithTheMouse)
{
    useDemoQuest();
    frmMain& w = openPlayer();
    // Only the room shown at start carries "Virn 1.0-"; every later room, including after New
    // game, carries "Virn 1.0b-".
    EXPECT_EQ(w.GetTitle(), "Virn 1.0-Ночная дорога");
    EXPECT_TRUE(choice(w, 4).isHidden());

    const struct
    {
        int choice;
        const char* title;
    } turns[] = {
        {1, "Virn 1.0b-Крыльцо"}, {2, "Virn 1.0b-Окно"},       {1, "Virn 1.0b-В доме"},
        {1, "Virn 1.0b-Старик"},  {1, "Virn 1.0b-Утро (end)"},
    };
    for (const auto& turn : turns) {
        play(turn.choice);
        EXPECT_EQ(w.GetTitle(), turn.title);
    }
    // Exactly one message box appeared during the five turns.
    EXPECT_EQ(messages, QStringList({"Под ковриком ключ!"}));

    EXPECT_FALSE(control(w, "go_next").isEnabled()) << "the ended state";
    EXPECT_TRUE(control(w, "act").isHidden());
    for (int n : {1, 2, 3})
        EXPECT_TRUE(choice(w, n).isHidden());
    ASSERT_TRUE(choice(w, 4).isVisible()) << "the end room offers its fourth choice";
    play(4);
    EXPECT_EQ(w.GetActionText(), "Попрощаться") << "the click fills the hidden action box";
    // The count is still one after choice 4's click in the ended state.
    EXPECT_EQ(messages.size(), 1) << "and Go, disabled, runs nothing";

    command(w, "mnu_FileNew").trigger();
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Ночная дорога");
    EXPECT_TRUE(control(w, "go_next").isEnabled());
    EXPECT_TRUE(control(w, "act").isVisible());
    // New game shows the first room again with Go and the action box back. The box holds the
    // caption that choice 1 gives at the start.
    EXPECT_EQ(w.GetActionText(), "Подойти к дому");
}

TEST_F(MainWindowTest, PlaysTheDemoQuestWithTheKeyboardAlone)
{
    useDemoQuest();
    frmMain& w = openPlayer();
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };

    press(Qt::Key_Space); // q1 has the focus at the start
    EXPECT_EQ(w.GetActionText(), "Подойти к дому");
    press(Qt::Key_Tab); // q2 and q3 are no tab stops beside the selected q1
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "act");
    press(Qt::Key_Return);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Крыльцо") << "Enter in the action box presses Go";

    // The secret action of the porch, typed.
    press(Qt::Key_A, Qt::ControlModifier);
    typeText(QApplication::focusWidget(), QStringLiteral("Открыть Дверь"));
    // Key_Enter without KeypadModifier also presses Go from the action box.
    press(Qt::Key_Enter);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-В доме");

    // Back to the selected choice 1, whose arrow keys move the selection and click it.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Two Shift+Tabs from the action box lead past Go to the checked choice 1.
    ASSERT_EQ(QApplication::focusWidget(), &choice(w, 1));
    press(Qt::Key_Down);
    EXPECT_TRUE(choice(w, 2).isChecked());
    EXPECT_EQ(w.GetActionText(), "Подняться на чердак");
    // Two Tabs lead from the choice over Go into the action box, as at the start.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "act");
    press(Qt::Key_Return);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Чердак");
    press(Qt::Key_A, Qt::ControlModifier);
    typeText(QApplication::focusWidget(), QStringLiteral("письма"));
    press(Qt::Key_Return);
    // The typed "письма" is the attic's hidden action; its message and the ending room both
    // follow.
    EXPECT_EQ(messages, QStringList({"Под письмами золотая монета!"}));
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Клад (end)");

    // New game by its access keys: Alt+Ф opens the File menu, Н inside it starts the game.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(U'Ф'),
                        QStringLiteral("ф"), Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    // Alt+Ф must open exactly the File menu as the active popup, which then receives the Н.
    ASSERT_EQ(menu, &control<QMenu>(w, "mnu_File"));
    QTest::sendKeyEvent(QTest::Click, menu, Qt::Key(U'Н'), QStringLiteral("н"), Qt::NoModifier);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Ночная дорога");
    EXPECT_TRUE(control(w, "act").isVisible());
}

} // namespace
