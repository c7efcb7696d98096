// What assistive tools and the keyboard get from the room editor: boxes named by their tied
// labels, named bar buttons that keys reach from any box, boxes that look read-only while the
// table is empty; the tab order and the focus stay as they were.
#include "controls.h"
#include "datacontrol.h"
#include "editortesting.h"
#include "frmvirn.h"
#include "help.h"
#include "tempquest.h"
#include "textbox.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace virn::editor;
using virn::testing::roomsSql;
using virn::testing::TempQuestDir;

namespace {

struct Editor
{
    // The window is shown and made active before any test step, so setFocus and key clicks reach
    // its widgets.
    Editor()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // file and line default to the caller's position, because __builtin_FILE and __builtin_LINE
    // are evaluated at the call site. A failed lookup then reports the test line, not this helper.
    template <typename T = QWidget>
    T& control(const QString& name, const char* file = __builtin_FILE(),
               int line = __builtin_LINE())
    {
        return virn::testing::control<T>(window, name, file, line);
    }
    // The boxes form a control array named "txtFields(n)", so n is the array index, not a tab
    // position.
    TextBox& box(int index) { return control<TextBox>(QString("txtFields(%1)").arg(index)); }
    // The caption of datPrimaryRS, "Record: n", is how these tests tell which row is current.
    QString caption() { return control<DataControl>("datPrimaryRS").Caption(); }

    frmvirn window;
};

QString accessibleName(QObject& object)
{
    // This reads the name that Qt's accessibility layer reports for the object, which is what
    // assistive tools get.
    return QAccessible::queryAccessibleInterface(&object)->text(QAccessible::Name);
}

TEST(EditorAccessibility, BoxesAreNamedByTheirTiedLabels)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    Editor editor;
    // The pairs do not follow index order. "Label1" is tied to box 11 and "Label2" to box 6, so
    // each box's accessible name comes from the label it is tied to, not from its index.
    const struct
    {
        const char* label;
        int box;
        const char* name;
    } rows[] = {
        {"lblLabels(0)", 0, "Заголовок"},     {"lblLabels(7)", 7, "Вопрос1"},
        {"lblLabels(1)", 1, "Действие1"},     {"lblLabels(8)", 8, "Вопрос2"},
        {"lblLabels(2)", 2, "Действие2"},     {"lblLabels(9)", 9, "Вопрос3"},
        {"lblLabels(3)", 3, "Действие3"},     {"Label1", 11, "Вопрос4"},
        {"Label2", 6, "Действие4"},           {"lblLabels(10)", 10, "Вещь"},
        {"lblLabels(4)", 4, "Действие вещь"}, {"lblLabels(5)", 5, "История"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(editor.control<QLabel>(row.label).buddy(), &editor.box(row.box));
        EXPECT_EQ(accessibleName(*editor.box(row.box).editor()), QString::fromUtf8(row.name));
    }
    // The script help window is checked too, so its text box is named after the window.
    help scripts(&editor.window);
    EXPECT_EQ(accessibleName(*virn::testing::control<TextBox>(scripts, "Text1").editor()),
              "О скриптах");
}

TEST(EditorAccessibility, KeysMoveBetweenRoomsAsTheBarsButtonsDo)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(5));
    Editor editor;
    const struct
    {
        const char* button;
        const char* name;
    } buttons[] = {
        {"MoveFirst", "Первая запись"},
        {"MovePrevious", "Предыдущая запись"},
        {"MoveNext", "Следующая запись"},
        {"MoveLast", "Последняя запись"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto& button = editor.control<QToolButton>(b.button);
        EXPECT_EQ(accessibleName(button), QString::fromUtf8(b.name));
        // NoFocus keeps the buttons out of the tab order. They are reached by the Ctrl keys below
        // instead.
        EXPECT_EQ(button.focusPolicy(), Qt::NoFocus) << "no new tab stop";
        EXPECT_TRUE(button.toolTip().startsWith(QString::fromUtf8(b.name)));
    }

    // From a single-line box, from the story box (which would take Ctrl+Home itself) and from
    // a button.
    const struct
    {
        QWidget* focus;
        Qt::Key key;
        const char* caption;
    } steps[] = {
        {editor.box(0).editor(), Qt::Key_End, "Record: 5"},
        {editor.box(0).editor(), Qt::Key_PageUp, "Record: 4"},
        {editor.box(5).editor(), Qt::Key_Home, "Record: 1"},
        {editor.box(5).editor(), Qt::Key_PageUp, "Record: 1"},
        {&editor.control("cmdAdd"), Qt::Key_PageDown, "Record: 2"},
        {editor.box(7).editor(), Qt::Key_End, "Record: 5"},
        {editor.box(7).editor(), Qt::Key_PageDown, "Record: 5"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.caption);
        step.focus->setFocus();
        QTest::keyClick(step.focus, step.key, Qt::ControlModifier);
        EXPECT_EQ(editor.caption(), step.caption);
        EXPECT_EQ(QApplication::focusWidget(), step.focus) << "the focus stays";
    }
    // Home without Ctrl only moves the cursor inside the box, so the row stays at 5.
    QTest::keyClick(editor.box(0).editor(), Qt::Key_Home);
    EXPECT_EQ(editor.caption(), "Record: 5") << "Home alone stays in the box";
}

TEST(EditorAccessibility, BoxesLookReadOnlyWhileTheTableIsEmpty)
{
    TempQuestDir dir;
    // No SQL is given, so the table is empty. The boxes show the window colour as their base,
    // which makes them look greyed as well as read-only.
    dir.createQuest();
    Editor editor;
    for (int index : {0, 5, 11}) {
        SCOPED_TRACE(index);
        QWidget* box = editor.box(index).editor();
        EXPECT_TRUE(editor.box(index).isReadOnly());
        EXPECT_EQ(box->palette().color(QPalette::Base), box->palette().color(QPalette::Window));
    }
    // Adding a row makes the boxes editable, and their base returns to the application palette's
    // colour.
    editor.control<QAbstractButton>("cmdAdd").click();
    for (int index : {0, 5, 11}) {
        SCOPED_TRACE(index);
        QWidget* box = editor.box(index).editor();
        EXPECT_FALSE(editor.box(index).isReadOnly());
        EXPECT_EQ(box->palette().color(QPalette::Base),
                  QApplication::palette(box).color(QPalette::Base));
        EXPECT_NE(box->palette().color(QPalette::Base), box->palette().color(QPalette::Window));
    }
}

} // namespace
