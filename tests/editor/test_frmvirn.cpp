// The room editor window: its layout and texts, and its handlers on real quest files.
#include "controls.h"
#include "datacontrol.h"
#include "editortesting.h"
#include "frmvirn.h"
#include "help.h"
#include "modalwindow.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "textbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace virn;
using namespace virn::editor;
using virn::testing::fieldInFile;
using virn::testing::MessageLog;
using virn::testing::roomsInFile;
using virn::testing::roomsSql;
using virn::testing::TempQuestDir;
using virn::testing::typeText;
using virn::testing::writeFile;

namespace {

/// The editor window on the quest in the working folder, found by the names of its controls.
struct Editor
{
    // Finds a control of type T in the window by its object name; the caller's file and line,
    // taken by the default arguments, are passed on so the lookup gets the test's place rather
    // than this helper's.
    template <typename T = QWidget>
    T& control(const QString& name, const char* file = __builtin_FILE(),
               int line = __builtin_LINE())
    {
        return virn::testing::control<T>(window, name, file, line);
    }
    // Boxes are named by index, so box(kCapt) is "txtFields(0)", the title box.
    TextBox& box(int index) { return control<TextBox>(QString("txtFields(%1)").arg(index)); }
    // The record bar; its caption is how the tests read the current position.
    DataControl& data() { return control<DataControl>("datPrimaryRS"); }
    // The bar's recordset, which lets a test move rows directly without the bar's buttons.
    ClientCursor& cursor() { return data().Recordset(); }
    // Taken as QAbstractButton so the same call clicks the push buttons and the bar's move buttons
    // such as "MoveNext".
    void click(const char* button) { control<QAbstractButton>(button).click(); }
    // Menu items are QActions found by name and triggered directly, without opening a menu.
    void trigger(const char* menuItem) { control<QAction>(menuItem).trigger(); }

    // Built along with the Editor, so every test creates its quest folder before declaring an
    // Editor.
    frmvirn window;
};

// Box indices of the fields, as the window's code names them.
constexpr int kCapt = 0, kD1 = 1, kHist = 5, kQ1 = 7, kQ2 = 8;

} // namespace

// Checks the window's title, fixed size and title-bar buttons, then each control from the table by
// its kind, then the menu order and the access keys.
TEST(frmvirn, LayoutAndTextsAreThoseOfTheRoomEditor)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    Editor editor;
    editor.window.show();

    // Chooses which checks in the switch below apply to a table row.
    enum Kind
    {
        Label,
        Box,
        Button,
        Bar,
        Menu,
    };
    // For boxes, text is the field the box is bound to and is compared with the cursor's value;
    // for the bar it is the caption; for menus the title or item text.
    const struct
    {
        const char* name;
        Kind kind;
        QRect geometry; // pixels; empty for menus
        const char* text;
        int typingLimit; // boxes: 0 for none
        const char* toolTip;
    } controls[] = {
        {"lblLabels(0)", Label, {8, 8, 105, 17}, "Заголовок:", 0, ""},
        {"lblLabels(7)", Label, {8, 32, 105, 17}, "Вопрос1:", 0, ""},
        {"lblLabels(1)", Label, {8, 56, 105, 17}, "Действие1:", 0, ""},
        {"lblLabels(8)", Label, {8, 80, 105, 17}, "Вопрос2:", 0, ""},
        {"lblLabels(2)", Label, {8, 104, 105, 17}, "Действие2:", 0, ""},
        {"lblLabels(9)", Label, {8, 128, 105, 17}, "Вопрос3:", 0, ""},
        {"lblLabels(3)", Label, {8, 152, 105, 17}, "Действие3:", 0, ""},
        {"Label1", Label, {8, 176, 105, 17}, "Вопрос4:", 0, ""},
        {"Label2", Label, {8, 200, 105, 17}, "Действие4:", 0, ""},
        {"lblLabels(10)", Label, {8, 224, 105, 17}, "Вещь:", 0, ""},
        {"lblLabels(4)", Label, {8, 248, 105, 17}, "Действие вещь:", 0, ""},
        {"lblLabels(5)", Label, {8, 272, 105, 17}, "История:", 0, ""},
        {"txtFields(0)", Box, {120, 8, 265, 19}, "capt", 40, ""},
        {"txtFields(7)", Box, {120, 32, 265, 19}, "q1", 40, ""},
        {"txtFields(1)", Box, {120, 56, 265, 19}, "d1", 40, ""},
        {"txtFields(8)", Box, {120, 80, 265, 19}, "q2", 40, ""},
        {"txtFields(2)", Box, {120, 104, 265, 19}, "d2", 40, ""},
        {"txtFields(9)", Box, {120, 128, 265, 19}, "q3", 40, ""},
        {"txtFields(3)", Box, {120, 152, 265, 19}, "d3", 40, ""},
        {"txtFields(11)", Box, {120, 176, 265, 19}, "q4", 40, ""},
        {"txtFields(6)", Box, {120, 200, 265, 19}, "d4", 40, ""},
        {"txtFields(10)", Box, {120, 224, 265, 19}, "thing", 40, ""},
        {"txtFields(4)", Box, {120, 248, 265, 19}, "dthing", 50, ""},
        {"txtFields(5)", Box, {120, 272, 265, 121}, "hist", 0, ""},
        {"cmdAdd", Button, {8, 400, 113, 25}, "&Добавить", 0, "Добавить новую запись"},
        {"CmdUpdate",
         Button,
         {128, 400, 121, 25},
         "&Обновить",
         0,
         "Нажимаете, когда внесли изменения в существ. запись"},
        {"cmdDelete", Button, {256, 400, 121, 25}, "Удалить", 0, "Удалить текущую запись"},
        {"datPrimaryRS", Bar, {0, 427, 391, 22}, "Record: 1", 0, ""},
        {"mnu_File", Menu, {}, "Файл", 0, ""},
        {"mnu_FileExit", Menu, {}, "Выход", 0, ""},
        {"mnu_Help", Menu, {}, "Помощь", 0, ""},
        {"mnu_HelpS", Menu, {}, "О скриптах", 0, ""},
        {"mnu_HelpAbout", Menu, {}, "О программе....", 0, ""},
    };
    EXPECT_EQ(editor.window.windowTitle(), "virn Level Editor");
    // 391 by 449: the bar at y 427 with height 22 ends at 449, and its width 391 is the full
    // client width.
    EXPECT_EQ(editor.window.centralWidget()->size(), QSize(391, 449)) << "the client area";
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(editor.window.minimumSize(), editor.window.maximumSize()) << "a fixed border";
    const Qt::WindowFlags flags = editor.window.windowFlags();
    // No minimize or maximize button, only the close button.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        switch (c.kind) {
        case Label: {
            auto& label = editor.control<QLabel>(c.name);
            EXPECT_EQ(label.geometry(), c.geometry);
            EXPECT_EQ(label.text(), text);
            EXPECT_TRUE(label.alignment() & Qt::AlignRight);
            EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
            break;
        }
        case Box: {
            auto& box = editor.control<TextBox>(c.name);
            EXPECT_EQ(box.geometry(), c.geometry);
            // Only the hist box is multi-line.
            EXPECT_EQ(box.isMultiLine(), text == "hist");
            // The box shows the current row's value of the field named in the table.
            EXPECT_EQ(editor.cursor().value(text), box.text()) << "bound to " << c.text;
            // The limit stops typing exactly there; hist takes any length.
            box.setText(QString());
            // Clearing first makes the typed count all the box holds; capt with limit 40 gets 45
            // characters and keeps 40, dthing gets 55 and keeps 50, hist with 0 gets 300 and keeps
            // all 300.
            const int typed = c.typingLimit ? c.typingLimit + 5 : 300;
            typeText(box.editor(), QString(typed, QChar(0x436)));
            EXPECT_EQ(box.text().size(), c.typingLimit ? c.typingLimit : typed);
            break;
        }
        case Button: {
            auto& button = editor.control<QPushButton>(c.name);
            EXPECT_EQ(button.geometry(), c.geometry);
            EXPECT_EQ(button.text(), text);
            EXPECT_EQ(button.toolTip(), QString::fromUtf8(c.toolTip));
            break;
        }
        case Bar: {
            auto& bar = editor.control<DataControl>(c.name);
            EXPECT_EQ(bar.geometry(), c.geometry);
            EXPECT_EQ(bar.Caption(), text);
            // Each bar check compares against stored text verbatim, font size included.
            EXPECT_EQ(bar.font().pointSizeF(), 8.25);
            EXPECT_EQ(bar.ConnectionString(),
                      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;Mode=ReadWrite|Share "
                      "Deny None;Persist Security Info=False");
            EXPECT_EQ(bar.RecordSource(),
                      "select capt,d1,d2,d3,d4,dthing,hist,ID,q1,q2,q3,q4,thing from virn");
            break;
        }
        case Menu: {
            // A name may belong to a QMenu, checked by its title, or to a QAction, checked by its
            // text, so it is looked up as a plain QObject first.
            QObject* item = &virn::testing::control<QObject>(editor.window, c.name);
            auto* menu = qobject_cast<QMenu*>(item);
            EXPECT_EQ(menu ? menu->title() : qobject_cast<QAction*>(item)->text(), text);
            break;
        }
        }
    }
    // The menus in their order, items under them.
    const QList<QAction*> menus = editor.window.menuBar()->actions();
    // Exactly two top menus, File then Help.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->menu()->objectName(), "mnu_File");
    EXPECT_EQ(menus[1]->menu()->objectName(), "mnu_Help");
    // Help holds two items with the scripts help first, so About is second.
    ASSERT_EQ(menus[1]->menu()->actions().size(), 2);
    EXPECT_EQ(menus[1]->menu()->actions()[0]->objectName(), "mnu_HelpS");
    // Access keys: Alt with the letter after "&"; Удалить has none.
    EXPECT_EQ(QKeySequence::mnemonic(editor.control<QPushButton>("cmdAdd").text()),
              QKeySequence(QStringLiteral("Alt+Д")));
    EXPECT_EQ(QKeySequence::mnemonic(editor.control<QPushButton>("CmdUpdate").text()),
              QKeySequence(QStringLiteral("Alt+О")));
    // "Удалить" has no "&", so no access key.
    EXPECT_TRUE(QKeySequence::mnemonic(editor.control<QPushButton>("cmdDelete").text()).isEmpty());
}

TEST(frmvirn, FocusGoesThroughTheBoxesTopToBottomThenTheButtons)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    Editor editor;
    editor.window.show();
    // The boxes in their screen order, which is not index order: 7 (Вопрос1) follows 0, and 11 and
    // 6 sit between 3 and 10.
    QStringList expected;
    for (int box : {0, 7, 1, 8, 2, 9, 3, 11, 6, 10, 4, 5})
        expected.append(QString("txtFields(%1)").arg(box));
    expected << "cmdAdd"
             << "CmdUpdate"
             << "cmdDelete";

    // Walk the chain as Tab does: widgets that take the focus by Tab, named by their control.
    QStringList order;
    // The walk starts at the title box's inner editor; a TextBox's named control is that editor's
    // parent.
    QWidget* widget = editor.box(0).editor();
    // At most 200 steps, so a chain that never yields all names still ends; it stops once as many
    // names as expected are gathered.
    for (int i = 0; i < 200 && order.size() < expected.size(); ++i) {
        // Only widgets Tab would stop on: tab focus, visible within the window and enabled.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&editor.window) &&
            widget->isEnabled()) {
            QWidget* control = widget;
            // Any stop that is not a push button is taken as a box's inner editor, and its
            // parent's name recorded.
            if (!qobject_cast<QPushButton*>(widget))
                control = widget->parentWidget();
            order.append(control->objectName());
        }
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);
    // At opening the focus is in the title box.
    EXPECT_EQ(editor.window.focusWidget(), editor.box(0).editor()) << "the first box at opening";
}

// A letter typed with Alt, as the keyboard sends it: the key, its text and the modifier.
void typeWithAlt(QWidget* widget, char32_t upper, const QString& text)
{
    // Click sends both press and release; the key code is the upper-case character's code point,
    // the text the lower-case letter as typed.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(upper), text, Qt::AltModifier);
}

// An Alt-letter in a box must leave its text alone, so leaving the row writes nothing and shows no
// message.
TEST(frmvirn, ALetterTypedWithAltIsNoTyping)
{
    const struct
    {
        const char* name;
        int box;
        char32_t key;
        const char* text;
    } rows[] = {
        {"a Cyrillic letter in the title box", kCapt, U'Ф', "ф"},
        {"a Latin letter in an action box", kD1, U'X', "x"},
        {"a digit in the story box", kHist, U'7', "7"},
    };
    // Each row gets its own quest folder and editor, so one row's write cannot show in the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempQuestDir dir;
        dir.createQuest(roomsSql(2));
        // The file's rooms before anything is typed, compared after the move.
        const auto before = roomsInFile(dir.filePath());
        Editor editor;
        MessageLog messages;
        editor.window.show();
        TextBox& box = editor.box(row.box);
        const QString shown = box.text();
        box.setFocus();
        typeWithAlt(box.editor(), row.key, QString::fromUtf8(row.text));
        EXPECT_EQ(box.text(), shown) << "nothing typed";

        editor.click("MoveNext"); // moving on writes a changed room
        EXPECT_EQ(editor.data().Caption(), "Record: 2");
        EXPECT_EQ(roomsInFile(dir.filePath()), before) << "nothing written";
        EXPECT_TRUE(messages.shown.empty());
    }
}

// Alt with a button's letter presses the button even from inside a box, and puts no letter in it.
TEST(frmvirn, AltWithAButtonsAccessKeyStillPressesIt)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    Editor editor;
    MessageLog messages;
    editor.window.show();
    // The window must be active before the access keys are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor.window));
    editor.box(kCapt).setFocus();
    // An access key presses its button as a click shown on the screen, which ends a moment later.
    typeWithAlt(editor.box(kCapt).editor(), U'Д', QStringLiteral("д")); // «&Добавить»
    // qWaitFor keeps the event loop running until the condition holds or it times out, so the
    // delayed press can add the row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.data().Caption() == "Record: 2"; }))
        << "a new room";
    EXPECT_EQ(editor.box(kCapt).text(), "") << "and no letter in its title";
    // A new room already shows "non" in the choice box.
    EXPECT_EQ(editor.box(kQ1).text(), "non");
    typeText(editor.box(kCapt).editor(), QStringLiteral("Новая"));
    typeWithAlt(editor.box(kCapt).editor(), U'О', QStringLiteral("о")); // «&Обновить»
    // Alt+О presses Update, which writes the typed title to row 2.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fieldInFile(dir.filePath(), 2, "capt") == "Новая"; }))
        << "written by the button";
    EXPECT_EQ(editor.box(kCapt).text(), "Новая");
    EXPECT_TRUE(messages.shown.empty());
}

// An empty quest: Add then Update with nothing typed stores one row.
TEST(frmvirn, AddThenUpdateWithNothingTyped)
{
    TempQuestDir dir;
    dir.createQuest();
    Editor editor;
    editor.window.show();
    EXPECT_EQ(editor.data().Caption(), "Record: -1") << "an empty quest";
    editor.click("cmdAdd");
    EXPECT_EQ(editor.data().Caption(), "Record: 1");
    editor.click("CmdUpdate");

    const auto rooms = roomsInFile(dir.filePath());
    ASSERT_EQ(rooms.size(), 1u);
    // The choice and thing fields get "non".
    for (const char* field : {"q1", "q2", "q3", "q4", "thing"})
        EXPECT_EQ(rooms[0].at(field), "non") << field;
    // The other fields are stored as empty text, not NULL; rooms[0].at gives an optional, and an
    // empty QString is not a null one.
    for (const char* field : {"capt", "d1", "d2", "d3", "d4", "dthing", "hist"})
        EXPECT_EQ(rooms[0].at(field), QString()) << field << ": empty text, not null";
}

// Update fills a choice or thing field only when it holds nothing; a blank, other text and every
// non-choice field are written as they were.
TEST(frmvirn, UpdateFillsOnlyTheChoiceAndSecretBoxesThatHoldNoCharacter)
{
    const struct
    {
        const char* field;
        const char* stored; // SQL value
        const char* written;
    } fields[] = {
        {"q1", "''", "non"},    {"q2", "' '", " "}, // a blank is a text
        {"q3", "NULL", "non"},  {"q4", "'Налево'", "Налево"},
        {"thing", "''", "non"}, {"d1", "''", ""}, // actions are never filled
        {"d2", "NULL", ""},     {"capt", "NULL", ""},
        {"dthing", "''", ""},   {"hist", "'x'", "x"},
    };
    // One INSERT from the table, e.g. "INSERT INTO virn (q1, q2, q3, ...) VALUES ('', ' ', NULL,
    // ...);", so row 1 holds every stored value.
    QStringList names, values;
    for (const auto& f : fields) {
        names << f.field;
        values << f.stored;
    }
    TempQuestDir dir;
    dir.createQuest(
        QString("INSERT INTO virn (%1) VALUES (%2);").arg(names.join(", "), values.join(", ")));
    Editor editor;
    editor.window.show();
    editor.click("CmdUpdate");
    for (const auto& f : fields)
        EXPECT_EQ(fieldInFile(dir.filePath(), 1, f.field), f.written) << f.field;
    // The blank in q2 stays in the box as well, neither filled nor trimmed.
    EXPECT_EQ(editor.box(kQ2).text(), " ");
}

// After a delete the editor shows the room that followed, or the new last one when the last was
// deleted.
TEST(frmvirn, DeleteMovesToTheFollowingRoomOrTheNewLastOne)
{
    const struct
    {
        const char* name;
        int rooms;
        int at;
        const char* caption;
        const char* shown;
        const char* left; // rooms left, by title
    } cases[] = {
        {"a room in the middle", 3, 2, "Record: 2", "Комната 3", "Комната 1|Комната 3"},
        {"the last room", 3, 3, "Record: 2", "Комната 2", "Комната 1|Комната 2"},
        {"the first room", 3, 1, "Record: 1", "Комната 2", "Комната 2|Комната 3"},
        {"the only room", 1, 1, "Record: -1", "", ""},
    };
    // E.g. three rooms at 2: one MoveNext, delete Комната 2, and Комната 3, now second, shows as
    // "Record: 2"; deleting the only room leaves "Record: -1" and an empty title box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        dir.createQuest(roomsSql(c.rooms));
        Editor editor;
        MessageLog messages;
        editor.window.show();
        // at - 1 moves reach the room at position at.
        for (int i = 1; i < c.at; ++i)
            editor.click("MoveNext");
        editor.click("cmdDelete");
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(editor.data().Caption(), c.caption);
        EXPECT_EQ(editor.box(kCapt).text(), c.shown);
        QStringList left;
        for (const auto& room : roomsInFile(dir.filePath()))
            left << room.at("capt").value_or("<null>");
        EXPECT_EQ(left.join("|"), c.left);
    }
}

// The caption gives the 1-based position, -1 for an empty quest, -2 before the first row and -3
// behind the last, as the cases below set out.
TEST(frmvirn, TheCaptionShowsThePositionOrItsNegativeCode)
{
    const struct
    {
        const char* name;
        int rooms;
        std::function<void(Editor&)> act;
        const char* caption;
    } cases[] = {
        {"at opening", 2, [](Editor&) {}, "Record: 1"},
        {"the bar's last", 2, [](Editor& e) { e.click("MoveLast"); }, "Record: 2"},
        {"an empty quest", 0, [](Editor&) {}, "Record: -1"},
        {"a new row counts as a move", 2, [](Editor& e) { e.click("cmdAdd"); }, "Record: 3"},
        {"behind the last row", 2,
         [](Editor& e) {
             // Moving past the last of two rows through the cursor itself, not the bar's button.
             e.cursor().MoveLast();
             e.cursor().MoveNext();
         },
         "Record: -3"},
        {"before the first row", 2, [](Editor& e) { e.cursor().MovePrevious(); }, "Record: -2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        dir.createQuest(roomsSql(c.rooms));
        Editor editor;
        editor.window.show();
        c.act(editor);
        EXPECT_EQ(editor.data().Caption(), c.caption);
    }
}

TEST(frmvirn, AFailingButtonStepShowsTheDescriptionAloneAndKeepsWhatWasDone)
{
    // The message is the record-changed error's description, with nothing added.
    const QString changed = err::recordChanged().description();
    const struct
    {
        const char* name;
        const char* button;
        bool typeIntoCapt;
        const char* other; // what another program does before the click
        QString message;
        const char* q1Box; // the q1 box after the click
        int rooms;         // rows of the cursor after the click
    } cases[] = {
        {"Update: the filling stays done", "CmdUpdate", false,
         "UPDATE virn SET capt = 'Чужое' WHERE ID = 1", changed, "non", 1},
        {"Add: the current row cannot be written, no box changes", "cmdAdd", true,
         "UPDATE virn SET capt = 'Чужое' WHERE ID = 1", changed, "", 1},
        {"Delete of a row changed meanwhile", "cmdDelete", false,
         "UPDATE virn SET capt = 'Чужое' WHERE ID = 1", changed, "", 1},
    };
    // Each case: one room titled 'Своё' with an empty q1; another program changes its title before
    // the click, so the editor's write is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        dir.createQuest("INSERT INTO virn (capt, q1) VALUES ('Своё', '');");
        Editor editor;
        MessageLog messages;
        editor.window.show();
        // Only the Add case types a title, so Add first has to write the current row and fails
        // there.
        if (c.typeIntoCapt)
            editor.box(kCapt).setText("Наше");
        // dir.execute runs the SQL on the file from outside the editor.
        dir.execute(c.other);
        editor.click(c.button);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "Virnedit");
        EXPECT_EQ(messages.shown[0].text, c.message);
        // Update filled q1 with "non" before its failing write and keeps it; Add and Delete leave
        // the box empty.
        EXPECT_EQ(editor.box(kQ1).text(), c.q1Box);
        // Still one row: Add added none, Delete removed none.
        EXPECT_EQ(editor.cursor().RecordCount(), c.rooms);
        EXPECT_EQ(editor.data().Caption(), "Record: 1");
        // The other program's title stays in the file in every case.
        EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Чужое");
    }

    // With no table open, every button meets the missing cursor and says so.
    TempQuestDir dir;
    // A text file, so no table is opened.
    writeFile(dir.filePath(), "не квест");
    Editor editor;
    MessageLog messages;
    editor.window.show();
    // The opening's data-error message is dropped, so only the buttons' messages are counted.
    messages.shown.clear();
    for (const char* button : {"cmdAdd", "CmdUpdate", "cmdDelete"}) {
        editor.click(button);
        // value(0) is an empty string when nothing was shown, so a missing message fails the
        // comparison.
        EXPECT_EQ(messages.texts().value(0),
                  "Переменная объекта или переменная блока With не задана")
            << button;
        messages.shown.clear();
    }
    // The q1 box shows "non" after the loop.
    EXPECT_EQ(editor.box(kQ1).text(), "non") << "Update's filling, which needs no table";
}

TEST(frmvirn, ADataErrorSwitchesTheConnectionTextTo351)
{
    // The connection text the bar holds before any error.
    const QString stored = DataControl::kDefaultConnectionString;
    // One run where the error comes at opening, one where it comes on leaving a changed row.
    for (const bool atOpening : {false, true}) {
        SCOPED_TRACE(atOpening ? "opening a file that is no quest" : "leaving a changed row");
        TempQuestDir dir;
        if (atOpening) {
            writeFile(dir.filePath(), "не квест");
        } else {
            dir.createQuest(roomsSql(2));
        }
        Editor editor;
        MessageLog messages;
        EXPECT_EQ(editor.data().ConnectionString(), stored);
        editor.window.show();
        // Lets the opening's box come, once the window is up, before the checks.
        QCoreApplication::processEvents(); // the box of the opening comes once the window is up
        if (!atOpening) {
            EXPECT_EQ(editor.data().ConnectionString(), stored);
            editor.box(kCapt).setText("Наше");
            dir.execute("UPDATE virn SET capt = 'Чужое' WHERE ID = 1");
            editor.click("MoveNext");
        }
        // Either way the bar's connection text is now this one.
        EXPECT_EQ(editor.data().ConnectionString(),
                  "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;"
                  "Data Source=data.mdb");
        // One message in each run.
        EXPECT_EQ(messages.shown.size(), 1u) << "the author is told once";
    }
}

TEST(frmvirn, TwoEditorsChangingTheSameRoom)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(2));
    // Two windows on the same file, each with its own cursor.
    Editor first, second;
    MessageLog messages;
    first.window.show();
    second.window.show();

    first.box(kCapt).setText("Первый");
    first.box(kD1).setText("% 2; msg \"первый\"");
    // The first editor writes title and d1 of room 1 without a message.
    first.click("CmdUpdate");
    ASSERT_TRUE(messages.shown.empty());

    second.box(kCapt).setText("Второй");
    // The second editor's row is stale, so its write is refused with the record-changed message.
    second.click("CmdUpdate");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, err::recordChanged().description());
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Первый") << "nothing overwritten";
    EXPECT_EQ(second.box(kCapt).text(), "Второй") << "the author's text is kept";
    // The second box keeps its own title while d1 shows the first editor's change, read again with
    // the failure.
    EXPECT_EQ(second.box(kD1).text(), "% 2; msg \"первый\"") << "and the other's change shown";

    // Told, the author presses Update again: only what this editor changed is written.
    second.click("CmdUpdate");
    // The second Update succeeds with no new message: its title written, the first's d1 kept.
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Второй");
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "d1"), "% 2; msg \"первый\"");

    // A room that one editor deleted cannot be changed by the other without it being told.
    first.click("MoveNext");
    second.click("MoveNext");
    first.click("cmdDelete");
    // Still only the earlier message: the delete itself raises none.
    ASSERT_EQ(messages.shown.size(), 1u);
    second.box(kHist).setText("Новая история");
    // Leaving a changed row that is gone gives the record-deleted message, and the editor stays at
    // "Record: 2".
    second.click("MoveNext");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, err::recordDeleted().description());
    EXPECT_EQ(second.data().Caption(), "Record: 2");
    // The second move writes the row again as a new last row, with the new story and its old title
    // Комната 2.
    second.click("MoveNext"); // the second try adds it again, at the end
    EXPECT_EQ(messages.shown.size(), 2u);
    const auto rooms = roomsInFile(dir.filePath());
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[1].at("hist"), "Новая история");
    EXPECT_EQ(rooms[1].at("capt"), "Комната 2");
}

// Both help windows come up application-modal and leave the editor's row, unwritten title and file
// as they were.
TEST(frmvirn, HelpWindowsAreModalAndLeaveTheEditorAsItWas)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(3));
    Editor editor;
    editor.window.show();
    editor.click("MoveNext");
    editor.box(kCapt).setText("Не записано");

    for (const char* item : {"mnu_HelpS", "mnu_HelpAbout"}) {
        // Each item is opened twice, so the second opening shows whether text typed in the first
        // carried over.
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(item);
            bool shown = false;
            // The handler gets the help window; the checks run inside it.
            ui::testing::setModalHandler([&](QWidget& window) {
                shown = true;
                EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
                EXPECT_EQ(QApplication::activeModalWidget(), &window);
                EXPECT_TRUE(window.isVisible());
                // Where the window has a Text1 box, it must show help::kText and is then typed
                // into.
                if (auto* text = window.findChild<TextBox*>("Text1")) {
                    EXPECT_EQ(text->text(), help::kText) << "every opening shows the stored text";
                    typeText(text->editor(), "набранное");
                }
            });
            editor.trigger(item);
            // The handler is cleared after each opening.
            ui::testing::reset();
            EXPECT_TRUE(shown);
        }
    }
    // The editor is still on row 2 with its unwritten title, and the file has not been written.
    EXPECT_EQ(editor.data().Caption(), "Record: 2");
    EXPECT_EQ(editor.box(kCapt).text(), "Не записано");
    EXPECT_TRUE(editor.cursor().hasPendingChanges());
    EXPECT_EQ(fieldInFile(dir.filePath(), 2, "capt"), "Комната 2");
}

TEST(frmvirn, ClosingWritesThePendingChanges)
{
    // Closing the editor's window must not quit the application, so later cases and tests still
    // run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const struct
    {
        const char* name;
        const char* how; // menu item, or the window's close
        const char* other;
        const char* inFile;
        int messages;
    } cases[] = {
        {"by Выход", "mnu_FileExit", "", "Наше", 0},
        {"by the close box", "", "", "Наше", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        dir.createQuest(roomsSql(1));
        Editor editor;
        MessageLog messages;
        editor.window.show();
        editor.box(kCapt).setText("Наше");
        // Both cases have no outside SQL, so nothing changes the file before closing.
        if (*c.other)
            dir.execute(c.other);
        // An empty how closes the window itself instead of using a menu item.
        if (*c.how)
            editor.trigger(c.how);
        else
            editor.window.close();
        EXPECT_FALSE(editor.window.isVisible());
        // The typed title reached the file on closing.
        EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), c.inFile);
        ASSERT_EQ(static_cast<int>(messages.shown.size()), c.messages);
        // The text is checked only when a message is expected; both rows expect none.
        if (c.messages) {
            EXPECT_TRUE(messages.shown[0].text.endsWith("Изменения записи не сохранены."));
        }
    }
}

// When the write on closing fails, a box with three choices appears while the window stays open;
// Отмена keeps the editor, Закрыть без сохранения closes it.
TEST(frmvirn, AFailedWriteOnClosingAsksTheAuthorWhileTheWindowStays)
{
    // The real box with its own event loop, answered by a click on one of its buttons.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    Editor editor;
    editor.window.show();
    editor.box(kCapt).setText("Наше");
    // The outside change makes the editor's write on closing fail.
    dir.execute("UPDATE virn SET capt = 'Чужое' WHERE ID = 1");

    // What the answering step found in the box, and whether the window was still visible then.
    struct Seen
    {
        QString title, text;
        QStringList buttons;
        bool windowShown = false;
    };
    std::vector<Seen> seen;
    // singleShot(0) runs once the event loop turns, which the box's own loop does while close
    // waits; the step records the box, then clicks the button with the given caption. An ASSERT
    // here returns only from the lambda.
    auto answerWith = [&](const QString& button) {
        QTimer::singleShot(0, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            Seen s{box->windowTitle(), box->text(), {}, editor.window.isVisible()};
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                s.buttons << b->text();
                if (b->text() == button)
                    chosen = b;
            }
            seen.push_back(s);
            ASSERT_NE(chosen, nullptr) << button.toStdString();
            QTest::mouseClick(chosen, Qt::LeftButton);
        });
    };

    // Scheduled before close, since close does not return until the box is answered.
    answerWith("Отмена");
    editor.window.close();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Virnedit");
    // The description, a blank line, then the note that the row's changes were not saved.
    EXPECT_EQ(seen[0].text,
              err::recordChanged().description() + "\n\nИзменения записи не сохранены.");
    EXPECT_EQ(seen[0].buttons.size(), 3);
    for (const char* caption : {"Повторить", "Закрыть без сохранения", "Отмена"})
        EXPECT_TRUE(seen[0].buttons.contains(caption)) << caption;
    EXPECT_TRUE(seen[0].windowShown) << "the window stays while the author decides";
    EXPECT_TRUE(editor.window.isVisible()) << "the author stayed";
    EXPECT_EQ(editor.box(kCapt).text(), "Наше");
    // After Отмена the change is still pending.
    EXPECT_TRUE(editor.cursor().hasPendingChanges());

    // The row was read again with the failure; the other program changes it once more.
    dir.execute("UPDATE virn SET capt = 'Снова чужое' WHERE ID = 1");
    // Closing without saving hides the window and leaves the other program's title in the file.
    answerWith("Закрыть без сохранения");
    editor.window.close();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(editor.window.isVisible());
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Снова чужое");
}
