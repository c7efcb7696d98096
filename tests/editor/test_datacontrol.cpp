// The data control: opening, its bar, the binding of boxes and its own data errors.
#include "connectionstring.h"
#include "controls.h"
#include "datacontrol.h"
#include "editortesting.h"
#include "frmvirn.h"
#include "messagebox.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "textbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace virn;
using namespace virn::editor;
using virn::testing::errorOf;
using virn::testing::fieldInFile;
using virn::testing::fileBytes;
using virn::testing::MessageLog;
using virn::testing::roomsSql;
using virn::testing::TempQuestDir;
using virn::testing::writeFile;

namespace {

/// A data control on a window with boxes bound to capt, hist and q1.
struct BoundBar
{
    BoundBar()
    {
        // The window is passed as parent to the data control and to all three boxes, so Qt's
        // parent ownership deletes them with the window. The raw pointers therefore stay valid
        // only as long as the fixture does. Each box is bound by field name, so moving the
        // control's row is what fills capt, hist and q1.
        data = new DataControl(&window);
        capt = new TextBox(TextBox::Kind::SingleLine, &window);
        hist = new TextBox(TextBox::Kind::MultiLine, &window);
        q1 = new TextBox(TextBox::Kind::SingleLine, &window);
        data->bind(*capt, "capt");
        data->bind(*hist, "hist");
        data->bind(*q1, "q1");
    }

    // The tool button is found by its object name on the data control and clicked as a user would.
    // The tests use MoveFirst, MovePrevious, MoveNext and MoveLast.
    void click(const char* button)
    {
        virn::testing::control<QToolButton>(*data, QLatin1String(button)).click();
    }

    // Nothing is opened until a test shows this window. The first test checks that the data
    // control opens on show, so every test shows it before it touches the recordset.
    QWidget window;
    DataControl* data;
    TextBox* capt;
    TextBox* hist;
    TextBox* q1;
};

/// The error notifications that a data control raised: number and description.
struct ErrorLog
{
    explicit ErrorLog(DataControl* data)
    {
        // The connection has no context object, so it lasts as long as data does. It records only
        // the number and the description. The cancel flag is left to other connections that a test
        // adds.
        QObject::connect(data, &DataControl::error,
                         [this](int number, QString& description, int, const QString&,
                                const QString&, int,
                                bool&) { raised.emplace_back(number, description); });
    }
    // Entries are kept in the order the notifications were raised. Tests compare the size with
    // expected counts, and the question texts with these descriptions by index.
    std::vector<std::pair<int, QString>> raised;
};

} // namespace

TEST(DataControl, OpensWhenShownAndItsBarMovesTheBoundBoxes)
{
    TempQuestDir dir;
    // Row 1's story is given a CR LF built with char(13, 10) in SQL. This checks that the
    // multi-line box shows the break as stored and keeps it through all the moves below.
    dir.createQuest(roomsSql(3) + "UPDATE virn SET hist = 'Строка 1' || char(13, 10) || "
                                  "'Строка 2' WHERE ID = 1;");
    BoundBar bar;
    // errorOf is compared with an error number here. Before the window is shown, the bare call to
    // Recordset is expected to raise object-not-set rather than return.
    EXPECT_EQ(errorOf([&] { bar.data->Recordset(); }), err::kObjectNotSet)
        << "nothing is open before the load";
    EXPECT_EQ(bar.data->Caption(), " ");
    // The spy must exist before show, because the one move notification that opening raises
    // happens inside show itself.
    QSignalSpy moves(bar.data, &DataControl::moveComplete);

    bar.window.show();
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).value<EventReason>(), EventReason::Move);
    EXPECT_EQ(moves.at(0).at(1).value<const RuntimeError*>(), nullptr);
    EXPECT_EQ(moves.at(0).at(2).value<EventStatus>(), EventStatus::Ok);
    EXPECT_EQ(moves.at(0).at(3).value<ClientCursor*>(), &bar.data->Recordset());
    EXPECT_EQ(bar.capt->text(), "Комната 1");
    EXPECT_EQ(bar.hist->text(), "Строка 1\r\nСтрока 2");
    EXPECT_EQ(bar.q1->text(), "Вперёд");

    // Each click starts where the previous one left off, on a table of three rooms. MoveNext on
    // the last row raises two moves: one onto the position behind the last row, then one back onto
    // it. So after MoveLast at room 3, MoveNext still shows "Комната 3" with a count of 2.
    // MovePrevious on the first row behaves the same way at the front.
    const struct
    {
        const char* button;
        const char* capt;
        int moves; // move notifications the click raises
    } clicks[] = {
        {"MoveNext", "Комната 2", 1},     {"MoveLast", "Комната 3", 1},
        {"MoveNext", "Комната 3", 2}, // behind the last row, then back onto it
        {"MovePrevious", "Комната 2", 1}, {"MoveFirst", "Комната 1", 1},
        {"MovePrevious", "Комната 1", 2},
    };
    for (const auto& c : clicks) {
        // The spy is cleared before each click, so each count belongs to that click alone.
        moves.clear();
        bar.click(c.button);
        EXPECT_EQ(bar.capt->text(), c.capt) << c.button;
        EXPECT_EQ(moves.count(), c.moves) << c.button;
    }
    // Back on row 1 after all the moves, the story still has its CR LF, so moving does not rewrite
    // the line break.
    EXPECT_EQ(bar.hist->text(), "Строка 1\r\nСтрока 2");
}

TEST(DataControl, TypedOrSetTextIsPendingUntilTheRowIsLeft)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(2));
    BoundBar bar;
    bar.window.show();

    // The "!" is typed at the cursor, after the shown text. The result is pending in the
    // recordset, and fieldInFile, which reads row 1 straight from the quest file, still sees the
    // old caption.
    QTest::keyClicks(bar.capt->editor(), "!");
    EXPECT_TRUE(bar.data->Recordset().hasPendingChanges());
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Комната 1");
    // Leaving the row is what writes the pending edit to the file.
    bar.click("MoveNext");
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Комната 1!");

    // A text set by the program counts as an edit just like typing, so both q1 and hist are
    // pending on row 2.
    bar.q1->setText("Назад");
    QTest::keyClicks(bar.hist->editor(), "A");
    // Return makes a line break in the multi-line box. The typing lands before the existing
    // "История 2", which gives "A", CR LF, "B" in front of it.
    QTest::keyClick(bar.hist->editor(), Qt::Key_Return);
    QTest::keyClicks(bar.hist->editor(), "B");
    // UpdateBatch(Affect::All) writes the pending fields while staying on the row.
    bar.data->Recordset().UpdateBatch(Affect::All);
    EXPECT_EQ(fieldInFile(dir.filePath(), 2, "q1"), "Назад");
    EXPECT_EQ(fieldInFile(dir.filePath(), 2, "hist"), "A\r\nBИстория 2")
        << "line breaks are written as CR LF";
}

TEST(DataControl, ItsOwnDataErrorIsNotifiedShownAndLosesNothing)
{
    // The loop runs twice. In one run the extra handler leaves cancel false and the message box is
    // shown; in the other it sets cancel true and no box appears. ErrorLog records the
    // notification either way.
    for (const bool cancelDisplay : {false, true}) {
        SCOPED_TRACE(cancelDisplay ? "the notification cancels the display" : "shown");
        TempQuestDir dir;
        dir.createQuest(roomsSql(2));
        BoundBar bar;
        MessageLog messages;
        ErrorLog errors(bar.data);
        QObject::connect(bar.data, &DataControl::error,
                         [&](int, QString&, int, const QString&, const QString&, int,
                             bool& cancel) { cancel = cancelDisplay; });
        bar.window.show();
        bar.capt->setText("Наше");
        // Another writer changes row 1 in the file after our edit is pending. Leaving the row
        // therefore meets a record that changed since it was read.
        dir.execute("UPDATE virn SET capt = 'Чужое' WHERE ID = 1");

        // The move first tries to write the pending edit. It finds the conflict, raises
        // kRecordChanged once, and the move is refused.
        bar.click("MoveNext");
        ASSERT_EQ(errors.raised.size(), 1u);
        EXPECT_EQ(errors.raised[0].first, err::kRecordChanged);
        EXPECT_EQ(errors.raised[0].second, err::recordChanged().description());
        if (cancelDisplay) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].title, "Virnedit");
            EXPECT_EQ(messages.shown[0].text, err::recordChanged().description());
        }
        // Position 1 is still the first row, since a later case reports -1 for no row. The typed
        // text stays in the box and remains pending, and the file keeps the other writer's value.
        EXPECT_EQ(bar.data->Recordset().AbsolutePosition(), 1) << "the move did not happen";
        EXPECT_EQ(bar.capt->text(), "Наше");
        EXPECT_TRUE(bar.data->Recordset().hasPendingChanges());
        EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Чужое");
    }
}

TEST(DataControl, OpeningFailuresAndTheNotificationsConnectionText)
{
    const struct
    {
        const char* name;
        // An empty setup leaves no file at all, which the first case expects to begin an empty
        // quest.
        const char* setup; // "text": a file that is no quest; "quest": one room
        bool without40;    // the 4.0 provider is not available
        bool switchTo351;  // the notification names the 3.51 connection text
        int notifications;
        int messages;
        int rooms; // -1: nothing open
    } cases[] = {
        {"no file: an empty quest is begun", "", false, false, 0, 0, 0},
        {"no quest file", "text", false, false, 1, 1, -1},
        {"no quest file under either text", "text", false, true, 2, 1, -1},
        {"4.0 missing, 3.51 named", "quest", true, true, 1, 0, 1},
        {"4.0 missing, nothing named", "quest", true, false, 1, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        if (QByteArray(c.setup) == "text") {
            writeFile(dir.filePath(), "Это не квест.\n");
        } else if (QByteArray(c.setup) == "quest") {
            dir.createQuest(roomsSql(1));
        }
        // The bytes are taken before opening, so the failing cases can show that opening never
        // writes to the file.
        const QByteArray before = fileBytes(dir.filePath());
        // The 4.0 provider is switched off only around show. It is turned back on at once
        // afterwards, so later cases and tests start with it available.
        providers::setAvailable(providers::kJet4, !c.without40);
        BoundBar bar;
        MessageLog messages;
        ErrorLog errors(bar.data);
        if (c.switchTo351) {
            // The connection string is swapped inside the error notification, before the control
            // decides whether to give up.
            QObject::connect(bar.data, &DataControl::error,
                             [&] { bar.data->setConnectionString(frmvirn::kConnection351); });
        }
        QSignalSpy moves(bar.data, &DataControl::moveComplete);
        bar.window.show();
        providers::setAvailable(providers::kJet4, true);
        // The message box comes only after the window is up, so pending events are processed
        // before the messages are counted.
        QCoreApplication::processEvents(); // the box comes once the window is up

        EXPECT_EQ(static_cast<int>(errors.raised.size()), c.notifications);
        EXPECT_EQ(static_cast<int>(messages.shown.size()), c.messages);
        if (c.rooms < 0) {
            EXPECT_EQ(errorOf([&] { bar.data->Recordset(); }), err::kObjectNotSet);
            EXPECT_EQ(moves.count(), 0);
            EXPECT_EQ(fileBytes(dir.filePath()), before) << "the file is never touched";
            ASSERT_FALSE(errors.raised.empty());
            EXPECT_EQ(messages.texts().value(0), errors.raised.back().second)
                << "the last error's description alone";
        } else {
            ASSERT_EQ(moves.count(), 1);
            EXPECT_EQ(bar.data->Recordset().RecordCount(), c.rooms);
        }
        // This is the no-file case: an empty quest is open with 0 records at position -1. The
        // boxes are read-only, a program-set text makes no pending change, and MoveNext neither
        // moves nor shows a message.
        if (c.rooms == 0) {
            EXPECT_EQ(bar.data->Recordset().AbsolutePosition(), -1);
            EXPECT_TRUE(bar.capt->isReadOnly()) << "no row to type into";
            bar.capt->setText("Ничья");
            EXPECT_FALSE(bar.data->Recordset().hasPendingChanges());
            bar.click("MoveNext"); // should do nothing
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

// When close cannot write the pending edit, it asks the author with three answers. Retry tries the
// write again, Close without saving drops the edit and closes, and Cancel stays open. The enum
// values are the answer indexes the question handler returns.
TEST(DataControl, CloseWritesWhatIsPendingOrLetsTheAuthorChooseWhenItCannot)
{
    enum Answer
    {
        Retry,
        CloseWithoutSaving,
        Cancel,
    };
    // Another program changes the row meanwhile, or makes the table refuse every change.
    const char* const conflict = "UPDATE virn SET capt = 'Чужое' WHERE ID = 1";
    const char* const refusal = "CREATE TRIGGER refuse BEFORE UPDATE ON virn "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END";
    const struct
    {
        const char* name;
        const char* other;
        // The answers are consumed in order, one per question asked. If close asks more questions
        // than listed, at throws.
        std::vector<int> answers;     // one for each question, in turn
        const char* beforeLastAnswer; // what the other program does while the box is up
        bool closed;
        const char* inFile;
    } cases[] = {
        {"free to write: no question", "", {}, "", true, "Наше"},
        {"changed row: the author stays", conflict, {Cancel}, "", false, "Чужое"},
        {"changed row: the author gives the changes up",
         conflict,
         {CloseWithoutSaving},
         "",
         true,
         "Чужое"},
        {"changed row: written over when asked again", conflict, {Retry}, "", true, "Наше"},
        {"refused: again in vain, then stays", refusal, {Retry, Cancel}, "", false, "Комната 1"},
        {"refused: again once the table takes it",
         refusal,
         {Retry, Retry},
         "DROP TRIGGER refuse",
         true,
         "Наше"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        dir.createQuest(roomsSql(1));
        BoundBar bar;
        ErrorLog errors(bar.data);
        std::vector<ui::testing::ShownMessage> asked;
        ui::testing::setQuestionHandler([&](const ui::testing::ShownMessage& question) {
            asked.push_back(question);
            // beforeLastAnswer runs only just before the last answer is returned. In the last case
            // the trigger is dropped while the second question is up, so the second Retry succeeds
            // and the file gets "Наше".
            if (asked.size() == c.answers.size() && *c.beforeLastAnswer)
                dir.execute(c.beforeLastAnswer);
            return c.answers.at(asked.size() - 1);
        });
        bar.window.show();
        bar.capt->setText("Наше");
        // The other program acts after our edit and before close, so close's write meets either
        // the changed row or the trigger.
        if (*c.other)
            dir.execute(c.other);

        // close returns whether the control closed. Retry on a changed row writes over the other
        // value, Close without saving leaves "Чужое" and closes, and Cancel leaves it open.
        EXPECT_EQ(bar.data->close(), c.closed);
        // The handler is removed before dir, asked and c go out of scope for this case, because
        // its lambda captures them by reference.
        ui::testing::reset();
        EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), c.inFile);
        ASSERT_EQ(asked.size(), c.answers.size());
        ASSERT_EQ(errors.raised.size(), c.answers.size()) << "each failed write is notified";
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].title, "Virnedit");
            // Each question's text is the matching error's description, a blank line, then a fixed
            // note that the record's changes are not saved.
            EXPECT_EQ(asked[i].text,
                      errors.raised[i].second + "\n\nИзменения записи не сохранены.");
            EXPECT_EQ(asked[i].answers,
                      QStringList({"Повторить", "Закрыть без сохранения", "Отмена"}));
        }
        if (c.closed) {
            EXPECT_EQ(errorOf([&] { bar.data->Recordset(); }), err::kObjectNotSet);
        } else {
            EXPECT_TRUE(bar.data->Recordset().hasPendingChanges()) << "nothing typed is lost";
            EXPECT_EQ(bar.capt->text(), "Наше");
        }
    }
}

TEST(DataControl, TellsTheAuthorOnceThatAnOlderFileWasConverted)
{
    TempQuestDir dir;
    ASSERT_TRUE(
        QFile::copy(virn::testing::fixtureDir() + "/legacy/legacy-jet4.mdb", dir.filePath()));
    // The copied file is made writable by its owner, so the converted data can be written back to
    // it.
    QFile::setPermissions(dir.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    BoundBar bar;
    MessageLog messages;
    bar.window.show();
    EXPECT_EQ(bar.capt->text(), "Начало");
    bar.click("MoveNext");
    bar.capt->setText("Большой дом");
    bar.click("MoveNext");
    bar.capt->setText("Машина");
    bar.click("MoveNext");

    // Only one message appears across three row changes. The conversion notice is shown once and
    // names the "data.mdb.jet" file kept beside the quest, and the later edits still reach rows 2
    // and 3.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("«data.mdb.jet»"))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("data.mdb.jet")));
    EXPECT_EQ(fieldInFile(dir.filePath(), 2, "capt"), "Большой дом");
    EXPECT_EQ(fieldInFile(dir.filePath(), 3, "capt"), "Машина");
    EXPECT_EQ(bar.capt->text(), "Конец");
}
