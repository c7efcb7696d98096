// The player's main window on Qt's offscreen platform as it is created: its caption, frame,
// controls, menus and focus, and a quest with no rooms leaving it so.
#include "controls.h"
#include "dialogfont.h"
#include "frmmain.h"
#include "mainwindowtest.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

using namespace virn::testing;
using virn::frmMain;
namespace ui = virn::ui;

namespace {

// Tries the widget kinds in order and returns the text each one shows; the placeholder for other
// kinds never equals a table entry, not even the empty text expected for hist and act.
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

// Only widget children are kept, in creation order, so layouts and other objects do not disturb
// the comparison.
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
    // The empty quest is created before the window opens, so the window loads a quest with no
    // rooms.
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
    // A y equal to the menu bar's height means the client area begins right under the bar.
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->height()) << "under the menu bar";
}

TEST_F(MainWindowAsCreated, HasAFixedBorderWithTheCloseBoxAlone)
{
    // Equal minimum and maximum sizes make the size fixed.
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
    // Manhattan distance at most 2 allows one pixel per axis, which halving an odd size can
    // produce.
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
    // Walks the whole focus chain from q1 back to q1, skipping widgets that take no focus; every
    // option button is listed here even though Tab stops at only one of them.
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
    // Read-only yet still selectable, so the story can be copied.
    EXPECT_TRUE(hist.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(hist.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(hist.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(hist.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowAsCreated, HintsWhatTheActionBoxIsFor)
{
    EXPECT_EQ(control<QLineEdit>(*window, "act").toolTip(), "Введите сюда действие.");
}

// One control's expected place: the parent's object name ("client" is the central widget), its
// geometry in parent coordinates, and its text.
struct ControlRow
{
    const char* name;
    const char* parent;
    QRect rect;
    const char* text;
};

// q4 is narrower than the other choices.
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
    // The control is looked up by the row's name on every call.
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
    // Only option buttons have a checked state to test.
    if (auto* option = qobject_cast<const QRadioButton*>(&widget())) {
        EXPECT_FALSE(option->isChecked()) << "no option button starts selected";
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, MainWindowControl, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return virn::testing::caseName(info.param.name); });

// Each item is written as object name, colon, caption; a separator's caption is "-", and a submenu
// entry uses its menu's object name.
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
        // The "menu bar" row means the window's QMenuBar; any other row names a QMenu found by
        // object name, and both give their actions in order.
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
        // A submenu entry's own action has no useful object name, so the name is read from the
        // menu it opens.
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
        // The trace shows the item's text, so a failure points to the item that has a shortcut.
        EXPECT_TRUE(action->shortcut().isEmpty()) << "no shortcut keys";
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MainWindowMenu, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return virn::testing::caseName(info.param.in); });

// Uses the base fixture directly, so the empty quest is created before the window opens.
TEST_F(MainWindowTest, EmptyTableLeavesTheWindowAsCreated)
{
    dir.createQuest();
    frmMain& w = openPlayer();
    EXPECT_TRUE(w.game().store().isOpen());
    EXPECT_EQ(w.game().curThing(), "");

    // With no rooms loaded, clicking a choice still copies its caption into the action box, but Go
    // shows no message and leaves the caption as "Virn".
    click(choice(w, 3));
    EXPECT_EQ(w.GetActionText(), "Вопрос3") << "a click still copies the caption";
    click(control<QPushButton>(w, "go_next"));
    EXPECT_TRUE(messages.isEmpty()) << "Go does nothing off the rooms";
    EXPECT_EQ(w.windowTitle(), "Virn");
}

} // namespace
