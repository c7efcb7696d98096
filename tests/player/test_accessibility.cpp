// What assistive tools and the keyboard get from the player's windows: names of the controls,
// the choices in the order they are seen, Enter on Go; the tab order stays as it was.
#include "controls.h"
#include "frmhowto.h"
#include "frmmain.h"
#include "tempquest.h"
#include "visualorder.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using virn::frmMain;
namespace ui = virn::ui;

namespace {

// Each test that calls openPlayer gets a fresh copy of the demo quest in its own temporary
// directory, and the window it opens lives until the fixture is destroyed.
class PlayerAccessibilityTest : public ::testing::Test
{
protected:
    frmMain& openPlayer()
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), dir.filePath()));
        window = std::make_unique<frmMain>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // The default arguments take the file and line at the call site, so a failed lookup reports
    // the test's line rather than this helper's.
    template <typename T = QWidget>
    T& control(const QString& name, const char* file = __builtin_FILE(),
               int line = __builtin_LINE()) const
    {
        return virn::testing::control<T>(*window, name, file, line);
    }

    virn::testing::TempQuestDir dir;
    std::unique_ptr<frmMain> window;
};

// Reads the Name text from the interface the toolkit gives for the object.
QString accessibleName(QObject& object)
{
    return QAccessible::queryAccessibleInterface(&object)->text(QAccessible::Name);
}

TEST_F(PlayerAccessibilityTest, EveryControlHasAName)
{
    openPlayer();
    struct Row
    {
        const char* control;
        const char* name;
    };
    const Row rows[] = {
        {"hist", "История"},
        {"act", "Действие"},
        {"go_next", "Идти"},
        {"q1", "Подойти к дому"},
        {"q2", "Осмотреть машину"},
        {"q3", "Пойти в лес"},
        {"Frame1", "Выберите действие:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        EXPECT_EQ(accessibleName(control(row.control)), QString::fromUtf8(row.name));
    }
    // The how-to window is created with the player window as its parent and is never shown; only
    // its text box's name is checked.
    virn::frmHowTo howTo(window.get());
    EXPECT_EQ(accessibleName(virn::testing::control<QPlainTextEdit>(howTo, "frmHowTo")),
              "Как играть");
}

TEST_F(PlayerAccessibilityTest, TheChoicesAreListedTopToBottom)
{
    openPlayer();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&control("Frame1"));
    ASSERT_EQ(frame->childCount(), 4);
    QStringList order;
    for (int i = 0; i < frame->childCount(); ++i) {
        order << frame->child(i)->object()->objectName();
        // The index and the parent must agree with child(i), so a tool walking up or down the tree
        // sees the same order.
        EXPECT_EQ(frame->indexOfChild(frame->child(i)), i);
        EXPECT_EQ(frame->child(i)->parent()->object(), frame->object());
    }
    EXPECT_EQ(order, QStringList({"q1", "q2", "q3", "q4"}));
    EXPECT_EQ(frame->role(), QAccessible::Grouping);

    // The object tree itself keeps the creation order q4 to q1; only the order given to assistive
    // tools is top to bottom.
    QStringList made;
    for (const QObject* child : control("Frame1").children())
        made << child->objectName();
    EXPECT_EQ(made, QStringList({"q4", "q3", "q2", "q1"})) << "made as before";
}

TEST(VisualOrder, AnInterfaceMadeBeforeIsReplaced)
{
    // With a screen reader on, the toolkit makes interfaces as soon as widgets appear.
    QAccessible::setActive(true);
    // Widgets at tops 60, 40 and 20 are made in that order, so children()[0] is the lowest and
    // children()[2] the highest.
    QWidget container;
    for (int top : {60, 40, 20})
        (new QWidget(&container))->setGeometry(0, top, 10, 10);
    container.children()[0]->setObjectName("bottom");
    container.children()[2]->setObjectName("top");
    ASSERT_EQ(QAccessible::queryAccessibleInterface(&container)->child(0)->object()->objectName(),
              "bottom");
    ui::listInVisualOrder(container);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&container)->child(0)->object()->objectName(),
              "top");
    // Turned off again so later tests in the same process do not run with accessibility active.
    QAccessible::setActive(false);
}

TEST_F(PlayerAccessibilityTest, EnterOnTheFocusedGoButtonPressesIt)
{
    frmMain& w = openPlayer();
    auto& go = control<QPushButton>("go_next");
    // Space checks q1 while it keeps the focus; Tab then moves on to Go.
    QTest::keyClick(&control("q1"), Qt::Key_Space);
    QTest::keyClick(&control("q1"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &go) << "the tab order as before";
    QTest::keyClick(&go, Qt::Key_Return);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Крыльцо");
    // The next room follows the text in the action box, so setting it directly picks where Go
    // leads.
    w.SetActionText("Вернуться на дорогу");
    QTest::keyClick(&go, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Ночная дорога") << "the keypad's Enter too";

    w.SetGoEnabled(false);
    QTest::keyClick(&go, Qt::Key_Return); // should do nothing
    EXPECT_EQ(w.GetTitle(), "Virn 1.0b-Ночная дорога");
    EXPECT_FALSE(go.autoDefault()) << "it looks as before";
}

} // namespace
