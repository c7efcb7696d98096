// The player's main window on Qt's offscreen platform: its layout, PlayerView on the real
// controls, the events it passes to the engine, the help windows it opens and how it ends.
#include "controls.h"
#include "dialogfont.h"
#include "frmabout.h"
#include "frmhowto.h"
#include "frmmain.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "typing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>

using virn::frmMain;
using virn::testing::control;
using virn::testing::TempQuestDir;
using virn::testing::typeText;
namespace ui = virn::ui;

namespace {

// Room 1 offers three choices (one caption with "&"), hides the fourth and has a secret
// action; room 2 hides its choice 1; room 3 ends the game and keeps choice 4 offered.
const QString kQuest = QStringLiteral(
    "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
    "('Перекрёсток', 'Строка один' || char(13) || char(10) || 'Строка два', 'Налево', "
    "'Tom & Jerry', 'Направо', 'non', '% 2', 'msg \"Мультфильм\"', '% 3', '', 'тайна', "
    "'msg \"Вы нашли тайник\"; end 3'),"
    "('Тупик', 'Дальше пути нет.', 'non', 'Назад', 'non', 'non', '% 1', '% 1', '', '', 'non', ''),"
    "('Финиш', 'Вы дошли.', 'non', 'non', 'non', 'Оглянуться', '', '', '', 'msg \"Позади "
    "перекрёсток\"', 'non', '');");

QAction& command(const QWidget& window, const QString& name)
{
    return control<QAction>(window, name);
}

// A click where the user would click: on the indicator of an option button, inside a
// command button.
void click(QAbstractButton& button)
{
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button.height() / 2));
}

QRadioButton& choice(const QWidget& window, int n)
{
    return control<QRadioButton>(window, QStringLiteral("q%1").arg(n));
}

QStringList storyLines(const QPlainTextEdit& box)
{
    QStringList lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

class MainWindowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ui::testing::setMessageHandler([this](const ui::testing::ShownMessage& message) {
            EXPECT_EQ(message.title, "Virn");
            messages << message.text;
        });
    }
    void TearDown() override { ui::testing::reset(); }

    frmMain& openPlayer()
    {
        window = std::make_unique<frmMain>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    void useDemoQuest()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), dir.filePath()));
    }

    // Clicks choice n, then Go.
    void play(int n)
    {
        click(choice(*window, n));
        click(control<QPushButton>(*window, "go_next"));
    }

    TempQuestDir dir;
    std::unique_ptr<frmMain> window;
    QStringList messages;
};

QString shownText(const QWidget& widget)
{
    if (auto* box = qobject_cast<const QPlainTextEdit*>(&widget))
        return box->toPlainText();
    if (auto* line = qobject_cast<const QLineEdit*>(&widget))
        return line->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(&widget))
        return frame->title();
    return QStringLiteral("<no text>");
}

QStringList childNames(const QObject& parent)
{
    QStringList names;
    for (const QObject* child : parent.children())
        if (child->isWidgetType())
            names << child->objectName();
    return names;
}

// The window as it is created: on a quest with no rooms it stays so.
class MainWindowAsCreated : public MainWindowTest
{
public:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        dir.createQuest();
        openPlayer();
    }
};

TEST_F(MainWindowAsCreated, IsCaptionedVirn)
{
    EXPECT_EQ(window->windowTitle(), "Virn");
}

TEST_F(MainWindowAsCreated, HasAClientAreaOf402By274UnderTheMenuBar)
{
    EXPECT_EQ(window->centralWidget()->size(), QSize(402, 274)) << "the client area";
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->height()) << "under the menu bar";
}

TEST_F(MainWindowAsCreated, HasAFixedBorderWithTheCloseBoxAlone)
{
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user cannot resize it";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindowAsCreated, IsListedInTheTaskbar)
{
    EXPECT_EQ(window->windowType(), Qt::Window) << "listed in the taskbar";
}

TEST_F(MainWindowAsCreated, OpensCentredOnTheScreen)
{
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    EXPECT_LE((window->geometry().center() - screenCentre).manhattanLength(), 2) << "centred";
}

TEST_F(MainWindowAsCreated, UsesTheStandardDialogFont)
{
    EXPECT_EQ(window->font().family(), ui::dialogFont().family());
    EXPECT_EQ(window->font().pointSizeF(), ui::dialogFont().pointSizeF());
}

TEST_F(MainWindowAsCreated, HasTheProgramsIconInBothSizes)
{
    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(32, 32)));
}

TEST_F(MainWindowAsCreated, MakesItsControlsInTheDesignedOrder)
{
    EXPECT_EQ(childNames(*window->centralWidget()),
              QStringList({"hist", "act", "go_next", "Frame1"}));
    EXPECT_EQ(childNames(control(*window, "Frame1")), QStringList({"q4", "q3", "q2", "q1"}));
}

TEST_F(MainWindowAsCreated, TabGoesByTheTabIndexes)
{
    // Tab stops at one button of the option group only (the selected one), the arrows move
    // inside it; the chain itself follows the tab indexes.
    QStringList tabOrder;
    const QWidget* next = &choice(*window, 1);
    do {
        if (next->focusPolicy() != Qt::NoFocus)
            tabOrder << next->objectName();
        next = next->nextInFocusChain();
    } while (next != &choice(*window, 1));
    EXPECT_EQ(tabOrder, QStringList({"q1", "q2", "q3", "go_next", "act", "hist", "q4"}));
}

TEST_F(MainWindowAsCreated, GivesTheFocusToTheFirstChoice)
{
    EXPECT_EQ(QApplication::focusWidget(), &choice(*window, 1)) << "Frame1 itself takes no focus";
}

TEST_F(MainWindowAsCreated, ShowsTheStoryReadOnlyWrappedAndScrolledVertically)
{
    const auto& hist = control<QPlainTextEdit>(*window, "hist");
    EXPECT_TRUE(hist.isReadOnly());
    EXPECT_TRUE(hist.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(hist.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(hist.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(hist.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowAsCreated, HintsWhatTheActionBoxIsFor)
{
    EXPECT_EQ(control<QLineEdit>(*window, "act").toolTip(), "Введите сюда действие.");
}

struct ControlRow
{
    const char* name;
    const char* parent;
    QRect rect;
    const char* text;
};

const ControlRow kControls[] = {
    {"hist", "client", {8, 8, 385, 97}, ""},
    {"act", "client", {8, 240, 297, 25}, ""},
    {"go_next", "client", {312, 240, 81, 25}, "Идти"},
    {"Frame1", "client", {8, 112, 385, 113}, "Выберите действие:"},
    {"q4", "Frame1", {8, 88, 361, 17}, "Вопрос4"},
    {"q3", "Frame1", {8, 64, 369, 17}, "Вопрос3"},
    {"q2", "Frame1", {8, 40, 369, 17}, "Вопрос2"},
    {"q1", "Frame1", {8, 16, 369, 17}, "Вопрос1"},
};

// One control of the window as it is created.
class MainWindowControl : public MainWindowAsCreated,
                          public ::testing::WithParamInterface<ControlRow>
{
public:
    const QWidget& widget() const { return control(*window, GetParam().name); }
};

TEST_P(MainWindowControl, SitsInItsPlace)
{
    EXPECT_EQ(widget().parentWidget()->objectName(), GetParam().parent);
    EXPECT_EQ(widget().geometry(), GetParam().rect);
}

TEST_P(MainWindowControl, ShowsItsInitialText)
{
    EXPECT_EQ(shownText(widget()), QString::fromUtf8(GetParam().text));
}

TEST_P(MainWindowControl, StartsVisibleEnabledAndUnselected)
{
    EXPECT_TRUE(widget().isVisible());
    EXPECT_TRUE(widget().isEnabled());
    if (auto* option = qobject_cast<const QRadioButton*>(&widget())) {
        EXPECT_FALSE(option->isChecked()) << "no option button starts selected";
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, MainWindowControl, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return virn::testing::caseName(info.param.name); });

struct MenuRow
{
    const char* in;
    QStringList items; // name:caption, in order
};

const MenuRow kMenus[] = {
    {"menu bar", {"mnu_File:&Файл", "mnu_Help:&Помощь"}},
    {"mnu_File", {"mnu_FileNew:&Новая игра", "s:-", "mnu_exit:Вы&ход"}},
    {"mnu_Help", {"mnu_HelpHowTo:К&ак играть", "mnu_HelpAbout:&О программе"}},
};

// One menu of the window, or its menu bar.
class MainWindowMenu : public MainWindowAsCreated, public ::testing::WithParamInterface<MenuRow>
{
public:
    QList<QAction*> items() const
    {
        const QWidget& menu = GetParam().in == QLatin1String("menu bar")
                                  ? static_cast<const QWidget&>(*window->menuBar())
                                  : control<QMenu>(*window, GetParam().in);
        return menu.actions();
    }
};

TEST_P(MainWindowMenu, HoldsItsItemsInOrder)
{
    QStringList items;
    for (const QAction* action : this->items()) {
        const QObject& named = action->menu() ? static_cast<const QObject&>(*action->menu())
                                              : static_cast<const QObject&>(*action);
        items << named.objectName() + ":" +
                     (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(items, GetParam().items);
}

TEST_P(MainWindowMenu, HasNoShortcutKeys)
{
    for (const QAction* action : items()) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_TRUE(action->shortcut().isEmpty()) << "no shortcut keys";
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MainWindowMenu, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return virn::testing::caseName(info.param.in); });

TEST_F(MainWindowTest, EmptyTableLeavesTheWindowAsCreated)
{
    dir.createQuest();
    frmMain& w = openPlayer();
    EXPECT_TRUE(w.game().store().isOpen());
    EXPECT_EQ(w.game().curThing(), "");

    click(choice(w, 3));
    EXPECT_EQ(w.GetActionText(), "Вопрос3") << "a click still copies the caption";
    click(control<QPushButton>(w, "go_next"));
    EXPECT_TRUE(messages.isEmpty()) << "Go does nothing off the rooms";
    EXPECT_EQ(w.windowTitle(), "Virn");
}

TEST_F(MainWindowTest, PlayerViewOnTheControls)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    auto& hist = control<QPlainTextEdit>(w, "hist");
    auto& act = control<QLineEdit>(w, "act");

    EXPECT_EQ(storyLines(hist), QStringList({"Строка один", "Строка два"}))
        << "one break per CR LF";
    w.SetStory(QStringLiteral("a\r\n\r\nb\nc"));
    EXPECT_EQ(storyLines(hist), QStringList({"a", "", "b", "c"}));
    w.SetStory(QStringLiteral("слово ").repeated(100));
    QCoreApplication::processEvents();
    EXPECT_GT(hist.document()->begin().layout()->lineCount(), 1) << "long lines wrap";

    struct CaptionRow
    {
        const char* what;
        QString text;
    };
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
        EXPECT_TRUE(QKeySequence::mnemonic(choice(w, 2).text()).isEmpty())
            << "an \"&\" in a room's caption makes no access key";
        w.SetTitle(row.text);
        EXPECT_EQ(w.GetTitle(), row.text);
        EXPECT_EQ(w.windowHandle()->title(), row.text) << "the title is shown as written";
    }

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
    typeText(&act, QStringLiteral("Осмотреться"));
    EXPECT_EQ(w.GetActionText(), "Осмотреться") << "what the user typed";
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
    EXPECT_EQ(messages, QStringList({" Привет, мир! "}));
}

TEST_F(MainWindowTest, SelectChoiceClicksTheButtonBeforeItReturns)
{
    dir.createQuest(kQuest);
    frmMain& w = openPlayer();
    auto& group = *choice(w, 1).group();
    EXPECT_TRUE(group.exclusive());
    EXPECT_EQ(group.buttons().size(), 4);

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
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Тупик");
    EXPECT_EQ(group.checkedButton(), &choice(w, 1));
    EXPECT_TRUE(choice(w, 1).isHidden());
    EXPECT_EQ(w.GetActionText(), "non");

    // A click on the selected button copies its caption again over what was typed.
    w.SelectChoice(2);
    control<QLineEdit>(w, "act").setText(QStringLiteral("что-то"));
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
    auto toggle = [](QRadioButton& button) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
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
        act.setText(QStringLiteral("набрано"));
        const QString caption = w.GetChoiceCaption(way.n);
        way.select(w);
        EXPECT_EQ(choice(w, 1).group()->checkedButton(), &choice(w, way.n));
        EXPECT_EQ(w.GetActionText(), caption) << "one PickChoice, before the call returned";
    }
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
        w.SelectChoice(2);
        control(w, row.control).setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &control(w, row.control));
        QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
        EXPECT_EQ(messages, QStringList({"Мультфильм"})) << "the box that Go opened, answered";
        EXPECT_EQ(w.GetTitle(), "Virn 1.0-Перекрёсток") << "msg keeps the room";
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
    ASSERT_FALSE(control(w, "go_next").isEnabled()) << "the ended state";
    ASSERT_TRUE(choice(w, 4).isVisible());
    click(choice(w, 4)); // fills the hidden action box with a script that would show a message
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
        frmMain& w = openPlayer();
        if (row.hidden)
            w.SetChoiceVisible(row.hidden, false);
        choice(w, row.from).setFocus();
        w.SetActionText(QStringLiteral("набрано"));
        ASSERT_EQ(choice(w, 1).group()->checkedButton(), nullptr);

        QTest::keyClick(&choice(w, row.from), row.key);
        if (row.reached) {
            EXPECT_EQ(choice(w, 1).group()->checkedButton(), &choice(w, row.reached));
            EXPECT_EQ(QApplication::focusWidget(), &choice(w, row.reached))
                << "the focus frame is on the selected choice";
            EXPECT_EQ(w.GetActionText(), w.GetChoiceCaption(row.reached)) << "PickChoice ran";
        } else {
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // q1 has the focus at the start
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &control(w, "go_next")) << "the tab order as before";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(messages, QStringList({"Мультфильм"})) << "the script of choice 2";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), &choice(w, 2)) << "back on the selected choice";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Финиш") << "choice 3, \"% 3\"";
}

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
    ui::testing::setModalHandler([&](QWidget& shown) {
        Opening opening;
        opening.className = QString::fromLatin1(shown.metaObject()->className());
        opening.caption = shown.windowTitle();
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
        if (auto* ok = shown.findChild<QPushButton*>("cmdOK"); ok && round % 2 == 0) {
            click(*ok);
            opening.closedByItsButton = shown.isHidden();
        }
        openings << opening;
    });

    for (round = 0; round < 2; ++round) {
        command(w, "mnu_HelpHowTo").trigger();
        EXPECT_TRUE(w.findChildren<virn::frmHowTo*>().isEmpty()) << "destroyed when closed";
        command(w, "mnu_HelpAbout").trigger();
        EXPECT_TRUE(w.findChildren<virn::frmAbout*>().isEmpty());
    }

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
        QTimer::singleShot(0, &w, [&] { way.close(w); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
        EXPECT_EQ(QApplication::exec(), 0) << "the last window closed and the program ends";
        EXPECT_FALSE(w.game().store().isOpen()) << "StopGame closed the store";
        EXPECT_FALSE(w.isVisible());
        w.close(); // a second request finds the window unloaded and does nothing more
        EXPECT_FALSE(w.game().store().isOpen());
        EXPECT_TRUE(messages.isEmpty());
        window.reset();
    }
}

TEST_F(MainWindowTest, ErrorsNobodyCatchesAreReportedAndEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        QString quest; // null: no quest file at all
        std::function<void(MainWindowTest&)> act;
        const char* report;
    };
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
    EXPECT_EQ(messages, QStringList({"Под ковриком ключ!"}));

    EXPECT_FALSE(control(w, "go_next").isEnabled()) << "the ended state";
    EXPECT_TRUE(control(w, "act").isHidden());
    for (int n : {1, 2, 3})
        EXPECT_TRUE(choice(w, n).isHidden());
    ASSERT_TRUE(choice(w, 4).isVisible()) << "the end room offers its fourth choice";
    play(4);
    EXPECT_EQ(w.GetActionText(), "Попрощаться") << "the click fills the hidden action box";
    EXPECT_EQ(messages.size(), 1) << "and Go, disabled, runs nothing";

    command(w, "mnu_FileNew").trigger();
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Ночная дорога");
    EXPECT_TRUE(control(w, "go_next").isEnabled());
    EXPECT_TRUE(control(w, "act").isVisible());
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
    press(Qt::Key_Enter);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-В доме");

    // Back to the selected choice 1, whose arrow keys move the selection and click it.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), &choice(w, 1));
    press(Qt::Key_Down);
    EXPECT_TRUE(choice(w, 2).isChecked());
    EXPECT_EQ(w.GetActionText(), "Подняться на чердак");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "act");
    press(Qt::Key_Return);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Чердак");
    press(Qt::Key_A, Qt::ControlModifier);
    typeText(QApplication::focusWidget(), QStringLiteral("письма"));
    press(Qt::Key_Return);
    EXPECT_EQ(messages, QStringList({"Под письмами золотая монета!"}));
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Клад (end)");

    // New game by its access keys: Alt+Ф opens the File menu, Н inside it starts the game.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(U'Ф'),
                        QStringLiteral("ф"), Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_EQ(menu, &control<QMenu>(w, "mnu_File"));
    QTest::sendKeyEvent(QTest::Click, menu, Qt::Key(U'Н'), QStringLiteral("н"), Qt::NoModifier);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Ночная дорога");
    EXPECT_TRUE(control(w, "act").isVisible());
}

} // namespace
