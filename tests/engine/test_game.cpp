/*
 * Checks how Game displays and navigates quest rooms. The first display after StartGame differs
 * from ShowRoom in title prefix, hidden "non" choice 1 and action box. A null or missing field
 * stops either display part-way, with earlier steps left done. The tests also cover fallback from
 * the Jet 4 provider to 3.51, and how GoToRoom and NewGame treat empty tables and out-of-range
 * room numbers. RecordingView's call list shows the order of the display steps.
 */
#include "connectionstring.h"
#include "recordingview.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <QFile>

using namespace virn;
using virn::testing::errorOf;
using virn::testing::GameFixture;
using virn::testing::TempQuestDir;

namespace {

// Makes one provider unavailable for the life of the object.
struct ProviderMissing
{
    // Marks the provider unavailable on construction and available again on destruction, so nested
    // scopes restore in reverse order and an early exit from a test still restores.
    QString name;
    explicit ProviderMissing(QString provider) : name(std::move(provider))
    {
        providers::setAvailable(name, false);
    }
    ~ProviderMissing() { providers::setAvailable(name, true); }
};

// Room 1 hides choice 2 ("non") but shows choice 3 ("Non"). Room 2 hides choice 1. Room 3 has a
// NULL choice 3.
const QString kRooms = QStringLiteral(
    "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
    "('Начало', 'Первая история', 'Вперёд', 'non', 'Non', 'Назад', '% 2', '', '', '% 1', "
    "'тайна', 'msg \"!\"'),"
    "('Вторая', 'Вторая история', 'non', 'Дальше', 'non', 'non', '% 3', '% 1', '', '', 'non', ''),"
    "('Третья', 'Третья история', 'a', 'b', NULL, 'd', '', '', '', '', 'x', '');");

} // namespace

TEST(Game, FirstDisplayOfTheDemoQuest)
{
    TempQuestDir dir;
    QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), dir.filePath());
    GameFixture f;
    f.game.StartGame();
    const QString story = "Ночь. Вы стоите на пустой дороге.\r\nВпереди серый дом, в его окнах "
                          "горит жёлтый свет. У крыльца стоит красная машина.";
    // The exact call sequence: story, title, then captions for the three shown choices, with the
    // hidden fourth only made invisible. No SetGoEnabled or SetActionText call is made at start.
    EXPECT_EQ(
        f.view.calls,
        QStringList({"SetStory(" + story + ")", "SetTitle(Virn 1.0-Ночная дорога)",
                     "SetChoiceCaption(1:Подойти к дому)", "SetChoiceCaption(2:Осмотреть машину)",
                     "SetChoiceCaption(3:Пойти в лес)", "SetChoiceVisible(4:false)"}));
    EXPECT_EQ(f.view.caption(4), "Вопрос4") << "a hidden choice keeps its initial caption";
    EXPECT_EQ(f.view.action, "") << "the first display leaves the action box alone";
    EXPECT_EQ(f.view.selected, 0);
    // curThing holds the current room's secret action text after the display.
    EXPECT_EQ(f.game.curThing(), "оглядеться");
}

TEST(Game, FirstDisplayAndShowRoomDifferAsIntended)
{
    TempQuestDir dir;
    dir.createQuest(kRooms);
    GameFixture f;
    f.game.StartGame();
    EXPECT_EQ(f.view.title, "Virn 1.0-Начало");
    EXPECT_FALSE(f.view.visible(2));
    EXPECT_EQ(f.view.caption(2), "Вопрос2");
    EXPECT_TRUE(f.view.visible(3)) << "\"Non\" is an ordinary caption";
    EXPECT_EQ(f.view.caption(3), "Non");

    f.game.GoToRoom(2);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Вторая");
    EXPECT_FALSE(f.view.visible(1)) << "ShowRoom hides a choice 1 of \"non\"";
    EXPECT_EQ(f.view.action, "non") << "and still puts its caption into the action box";
    // ShowRoom selects choice 1, which is how its caption reached the action box.
    EXPECT_EQ(f.view.selected, 1);
    EXPECT_TRUE(f.view.visible(2));
    EXPECT_EQ(f.game.curThing(), "non");

    f.view.calls.clear();
    // NewGame first enables Go and makes choices 1 to 3 visible, then shows room 1. Room 1's
    // choice 1 caption ends up in the box.
    f.game.NewGame();
    EXPECT_EQ(f.view.title, "Virn 1.0b-Начало") << "room 1 after New game reads 1.0b";
    EXPECT_EQ(f.view.calls.mid(0, 4),
              QStringList({"SetGoEnabled(true)", "SetChoiceVisible(1:true)",
                           "SetChoiceVisible(2:true)", "SetChoiceVisible(3:true)"}));
    EXPECT_EQ(f.view.calls.last(), "SetActionText(Вперёд)")
        << "the click raised by SelectChoice reaches PickChoice";
}

TEST(Game, FirstRoomWithChoiceOneNonIsShownAtStartAndHiddenByShowRoom)
{
    TempQuestDir dir;
    // This room has a NULL title and choice 1 "non".
    dir.createQuest("INSERT INTO virn (capt, hist, q1, q2, q3, q4, thing) VALUES "
                    "(NULL, 'h', 'non', 'b', 'c', 'd', '');");
    GameFixture f;
    f.game.StartGame();
    EXPECT_EQ(f.view.title, "Virn 1.0-") << "a null title leaves the prefix alone";
    // The first display shows choice 1 even when its caption is "non"; only ShowRoom hides it.
    EXPECT_TRUE(f.view.visible(1));
    EXPECT_EQ(f.view.caption(1), "non");
    f.game.ShowRoom();
    EXPECT_FALSE(f.view.visible(1));
    EXPECT_EQ(f.view.action, "non");
}

TEST(Game, NullChoiceHidesAtStartButStopsShowRoomHalfway)
{
    TempQuestDir dir;
    // Choices 3 and 4 are NULL: the first display just hides them, while ShowRoom fails reading
    // choice 3.
    dir.createQuest("INSERT INTO virn (capt, hist, q1, q2, q3, q4, thing) VALUES "
                    "('Комната', 'h', 'a', 'b', NULL, NULL, 'секрет');");
    GameFixture f;
    f.game.StartGame();
    EXPECT_FALSE(f.view.visible(3));
    EXPECT_FALSE(f.view.visible(4));
    EXPECT_EQ(f.game.curThing(), "секрет");

    f.view.calls.clear();
    // errorOf catches the thrown error, so the view calls made before it can still be inspected.
    EXPECT_EQ(errorOf([&] { f.game.ShowRoom(); }), err::kInvalidUseOfNull);
    EXPECT_EQ(f.view.calls.last(), "SetChoiceVisible(2:true)")
        << "the steps before the failed read stay done";
    // Choice 3 keeps its initial caption because the failure came before its caption was set.
    EXPECT_EQ(f.view.caption(3), "Вопрос3");
}

TEST(Game, AFieldTheTableLacksStopsTheDisplayAtItsStep)
{
    // A room is read in one query, but a table without q3 still shows what comes before q3.
    TempQuestDir dir;
    {
        // The table is built directly with SQLiteCpp and lacks the q3 column. The Database object
        // is closed at the end of this block, before the game opens the file.
        SQLite::Database other(dir.filePath().toStdString(),
                               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE virn (ID INTEGER PRIMARY KEY, capt TEXT, hist TEXT, q1 TEXT, "
                   "q2 TEXT, q4 TEXT, thing TEXT);"
                   "INSERT INTO virn (capt, hist, q1, q2, q4, thing) VALUES "
                   "('Зал', 'Тихо.', 'a', 'non', 'd', '');");
    }
    GameFixture f;
    // Both display paths fail with kItemNotFound at q3. Story and choice 1 are already shown, and
    // the last call hides the "non" choice 2.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first display" : "ShowRoom");
        f.view.calls.clear();
        EXPECT_EQ(errorOf([&] { first ? f.game.StartGame() : f.game.ShowRoom(); }),
                  err::kItemNotFound);
        EXPECT_TRUE(f.view.calls.contains("SetStory(Тихо.)"));
        EXPECT_TRUE(f.view.calls.contains("SetChoiceCaption(1:a)"));
        ASSERT_FALSE(f.view.calls.isEmpty());
        EXPECT_EQ(f.view.calls.last(), "SetChoiceVisible(2:false)") << "q3 is the step that fails";
    }
}

TEST(Game, ProviderFallback)
{
    TempQuestDir dir;
    dir.createQuest(kRooms);
    {
        ProviderMissing jet4(providers::kJet4);
        GameFixture f;
        f.game.StartGame();
        EXPECT_EQ(f.view.title, "Virn 1.0-Начало") << "opened through the 3.51 provider";
        // FieldValue reads a column of the current record, here room 1's title as opened through
        // the fallback provider.
        EXPECT_EQ(f.game.store().FieldValue("capt"), "Начало");
    }
    {
        ProviderMissing jet4(providers::kJet4);
        ProviderMissing jet351(providers::kJet351);
        GameFixture f;
        // With both providers unavailable, StartGame throws kProviderNotFound.
        EXPECT_EQ(errorOf([&] { f.game.StartGame(); }), err::kProviderNotFound);
    }
}

TEST(Game, NullStoryInRoomOneFailsBothAttempts)
{
    TempQuestDir dir;
    dir.createQuest("INSERT INTO virn (capt, hist, q1, q2, q3, q4, thing) VALUES "
                    "('a', NULL, 'a', 'b', 'c', 'd', '');");
    GameFixture f;
    EXPECT_EQ(errorOf([&] { f.game.StartGame(); }), err::kInvalidUseOfNull);
    // The story is the first thing shown, so a NULL story fails before any view call.
    EXPECT_EQ(f.view.calls, QStringList()) << "nothing is shown by either attempt";
}

TEST(Game, EmptyTableKeepsTheInitialStateAndNewGameFails)
{
    TempQuestDir dir;
    dir.createQuest();
    GameFixture f;
    // With no rows, StartGame neither shows anything nor throws, and curThing stays empty.
    f.game.StartGame();
    EXPECT_TRUE(f.view.calls.isEmpty());
    EXPECT_EQ(f.game.curThing(), "");
    f.view.action = "Вопрос1";
    f.game.SubmitAction(); // should do nothing, silently
    EXPECT_TRUE(f.view.messages.isEmpty());
    // NewGame needs a room 1, so on an empty table it throws kNoCurrentRecord.
    EXPECT_EQ(errorOf([&] { f.game.NewGame(); }), err::kNoCurrentRecord);
}

TEST(Game, JumpBeyondTheLastRoomChangesNothingUntilNewGame)
{
    TempQuestDir dir;
    dir.createQuest(kRooms);
    GameFixture f;
    f.game.StartGame();
    f.game.GoToRoom(2);
    f.view.calls.clear();
    // 32767 is the largest qint16 and lies far beyond room 3. The move leaves the cursor at Eof,
    // makes no view call and throws nothing, and NewGame then recovers room 1.
    f.game.GoToRoom(32767);
    EXPECT_TRUE(f.view.calls.isEmpty());
    EXPECT_TRUE(f.game.store().Eof());
    f.game.NewGame();
    EXPECT_EQ(f.view.title, "Virn 1.0b-Начало");
    EXPECT_EQ(f.view.story, "Первая история");
}

TEST(Game, GoToRoomZeroAndBelowLeavesTheWindowAndFails)
{
    TempQuestDir dir;
    dir.createQuest(kRooms);
    GameFixture f;
    f.game.StartGame();
    // Zero, -1 and the qint16 minimum all leave the cursor before the first room (Bof), throw
    // kNoCurrentRecord and leave the window as it was.
    for (qint16 n : {qint16(0), qint16(-1), qint16(-32768)}) {
        f.view.calls.clear();
        EXPECT_EQ(errorOf([&] { f.game.GoToRoom(n); }), err::kNoCurrentRecord) << n;
        EXPECT_TRUE(f.view.calls.isEmpty()) << n;
        EXPECT_TRUE(f.game.store().Bof());
    }
}

TEST(Game, StopGameClosesTheStore)
{
    TempQuestDir dir;
    dir.createQuest(kRooms);
    GameFixture f;
    f.game.StartGame();
    EXPECT_TRUE(f.game.store().isOpen());
    f.game.StopGame();
    EXPECT_FALSE(f.game.store().isOpen());
}
