/*
 * Tests the playtester. play runs a quest file for many random games, 1000 with default Options,
 * and returns a Report of the endings reached, the fatal run-time errors with the shortest path to
 * each, the handler messages, the moves off the rooms, the games cut off as loops, and the rooms
 * or choices never reached. Each test builds rooms with room and withSecret, writes them into a
 * temporary quest through playQuest, and checks the report. One fatal path is also replayed in a
 * real Game to show that it ends the player.
 */
#include "connectionstring.h"
#include "game.h"
#include "playtest.h"
#include "questbuilder.h"
#include "recordingview.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace virn::playtest;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

namespace {

// A room with its title and story and no choice yet; a null story where `hist` is nothing.
RoomRow room(const QString& capt, const std::optional<QString>& hist)
{
    RoomRow row;
    row.capt = capt;
    row.hist = hist;
    return row;
}

// A room whose secret action `thing` runs `script`.
RoomRow withSecret(RoomRow row, const QString& thing, const QString& script)
{
    row.thing = thing;
    row.dthing = script;
    return row;
}

// Writes rooms into dir's quest file and plays that file with options.
Report playQuest(TempQuestDir& dir, const std::vector<RoomRow>& rooms, Options options = {})
{
    dir.createQuest(insertRooms(rooms));
    return play(dir.filePath(), options);
}

TEST(Playtest, findsEveryEnding)
{
    TempQuestDir dir;
    // At start the hidden choice 4 keeps its caption "Вопрос4", so typing the secret action
    // "non" runs dthing: here it is a fourth way to the first ending.
    const Report report = playQuest(dir, {
                                             withSecret(room("Развилка", "Три пути.")
                                                            .choice(1, "Налево", "end 2")
                                                            .choice(2, "Прямо", "% 3")
                                                            .choice(3, "Направо", "end 4"),
                                                        "non", "end 2"),
                                             room("Лес", "Конец в лесу."),
                                             room("Поле", "Поле.").choice(1, "Дальше", "end 5"),
                                             room("Река", "Конец у реки."),
                                             room("Гора", "Конец на горе."),
                                         });
    // Each of the three endings, keyed by the room its end names, is reached by more than 200 of
    // the 1000 games.
    EXPECT_EQ(report.gamesPlayed, 1000);
    ASSERT_EQ(report.endings.size(), 3u);
    EXPECT_GT(report.endings.at(2), 200);
    EXPECT_GT(report.endings.at(4), 200);
    EXPECT_GT(report.endings.at(5), 200);
    EXPECT_TRUE(report.fatals.empty());
    // Rooms 2, 4 and 5 are reached only through end, yet none of them is reported as unvisited.
    EXPECT_TRUE(report.unvisited.empty());
    EXPECT_TRUE(report.untaken.empty());
    // The longest game takes two steps: Прямо to Поле, then Дальше to its end.
    EXPECT_EQ(report.longest, 2);
}

// Room 2 hides a trap behind a detour: its choice 2 has no script at all (null), which ends
// the player with the run-time report.
std::vector<RoomRow> trapQuest()
{
    // Room 3 is reached only from room 1, and it leads either back to room 2 or out through end 4.
    return {
        room("Начало", "Две двери.").choice(1, "Налево", "% 3").choice(2, "Направо", "% 2"),
        room("Коридор", "Коридор.").choice(1, "Назад", "% 1").choice(2, "Ловушка", std::nullopt),
        room("Зал", "Зал.").choice(1, "В коридор", "% 2").choice(2, "Выход", "end 4"),
        room("Выход", "Конец."),
    };
}

TEST(Playtest, findsAFatalTrapWithTheShortestPathAndThePathEndsThePlayer)
{
    TempQuestDir dir;
    const Report report = playQuest(dir, trapQuest());
    ASSERT_EQ(report.fatals.size(), 1u);
    const Fatal& trap = report.fatals.front();
    EXPECT_EQ(trap.place, (Place{2, QStringLiteral("d2")}));
    EXPECT_EQ(trap.number, virn::err::kInvalidUseOfNull);
    // Each step is the room, the choice number and its caption: Направо from room 1, then Ловушка
    // in room 2.
    const Path expected{{1, 2, QStringLiteral("Направо")}, {2, 2, QStringLiteral("Ловушка")}};
    EXPECT_EQ(trap.path, expected);
    // Every game ends at room 4, dies in the trap, or is cut off as a loop, so the three counts
    // add up to 1000.
    EXPECT_EQ(report.endings.at(4) + trap.count + report.loopGames, 1000);

    // Typed into the player as it stands: the last input ends the program.
    virn::testing::RecordingView view;
    virn::ClassicRandom random;
    virn::Game game(view, random);
    // A click on a choice in the recording view is forwarded to the game, as the real view would
    // do.
    view.onClick = [&game](int n) { game.PickChoice(n); };
    game.StartGame();
    // Each caption of the path except the last is typed into the action text and submitted without
    // error; submitting the last one must throw.
    for (size_t i = 0; i + 1 < trap.path.size(); ++i) {
        view.SetActionText(trap.path[i].text);
        game.SubmitAction();
    }
    view.SetActionText(trap.path.back().text);
    EXPECT_THROW(game.SubmitAction(), virn::RuntimeError);
}

TEST(Playtest, aLoopHitsTheStepLimit)
{
    TempQuestDir dir;
    Options options;
    options.games = 20;
    options.steps = 50;
    // The two rooms only send the player back and forth, so all 20 games hit the 50-step limit:
    // the longest game is 50 steps, and the total is 20 × 50 = 1000.
    const Report report = playQuest(dir,
                                    {
                                        room("Туда", "").choice(1, "Дальше", "% 2"),
                                        room("Обратно", "").choice(1, "Назад", "% 1"),
                                    },
                                    options);
    EXPECT_EQ(report.loopGames, 20);
    EXPECT_TRUE(report.endings.empty());
    EXPECT_EQ(report.longest, 50);
    EXPECT_EQ(report.totalSteps, 20 * 50);
}

TEST(Playtest, findsAnExitThatOnlyTheSecretActionOpens)
{
    TempQuestDir dir;
    Options options;
    options.games = 200;
    const Report report = playQuest(
        dir,
        {
            withSecret(room("Клетка", "Заперто.").choice(1, "Ждать", "% 1"), "Сезам", "end 2"),
            room("Свобода", "Конец."),
        },
        options);
    // Waiting only returns to the cage, so the ending at room 2 can come only from typing Сезам;
    // more than 150 of the 200 games find it, and the choice still counts as taken.
    ASSERT_EQ(report.endings.size(), 1u);
    EXPECT_GT(report.endings.at(2), 150);
    EXPECT_TRUE(report.untaken.empty());
    EXPECT_TRUE(report.unvisited.empty());
}

TEST(Playtest, reportsHandlerMessagesWithRoomFieldAndStatementAndGoingOffTheRooms)
{
    TempQuestDir dir;
    Options options;
    options.games = 50;
    const Report report = playQuest(dir,
                                    {room("Старт", "")
                                         .choice(1, "Ошибка", "msg \"a\"; % 0")
                                         .choice(2, "Мимо", "% 99")
                                         .choice(3, "Опечатка", "msg \"b\"; %3")},
                                    options);
    // Choice 1's % 0 and choice 3's %3, written without a space, each give a handler message at
    // statement 2, after the msg; choice 2's % 99 gives none.
    ASSERT_EQ(report.messages.size(), 2u);
    EXPECT_EQ(report.messages[0].place, (Place{1, QStringLiteral("d1")}));
    EXPECT_EQ(report.messages[0].statement, 2);
    EXPECT_TRUE(report.messages[0].text.startsWith(QStringLiteral("Произошла ошибка :")));
    EXPECT_EQ(report.messages[1].place, (Place{1, QStringLiteral("d3")}));
    EXPECT_EQ(report.messages[1].statement, 2);
    EXPECT_EQ(report.messages[1].text,
              QStringLiteral("Комманда %3 неверна! Проверьте базу данных"));
    ASSERT_EQ(report.offRooms.size(), 2u); // % 0 and % 99 both leave Go without effect
    EXPECT_TRUE(report.fatals.empty());
}

// The message belongs to the statement that showed it, also when an earlier statement of the
// same kind could have shown it, and a "msg" that reads like the handler's is no such message.
TEST(Playtest, aHandlerMessageIsCountedAtTheStatementThatShowedIt)
{
    TempQuestDir dir;
    Options options;
    options.games = 20;
    options.steps = 10;
    const Report report = playQuest(
        dir,
        {room("Старт", "").choice(1, "Дальше", "% 2; % 3"),
         room("Вторая", "").choice(1, "Назад", "% 1"),
         // Shown over room 2, whose caption runs this room's d1.
         room("Третья", std::nullopt)
             .choice(1, "non",
                     "msg \"Произошла ошибка :x проверьте значение передаваемое функции\"; % 1")},
        options);
    // Of d1's two Go statements, only the second, % 3 into room 3 with its null story, carries the
    // message; room 3's own msg in the handler's wording is not counted as one.
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0].place, (Place{1, QStringLiteral("d1")}));
    EXPECT_EQ(report.messages[0].statement, 2);
    EXPECT_GT(report.messageBoxes, report.messages[0].count); // the "msg" was shown too
}

TEST(Playtest, aThirdRandAlternativeEndsTheProgram)
{
    TempQuestDir dir;
    Options options;
    options.games = 10;
    const Report report =
        playQuest(dir, {room("Старт", "").choice(1, "Бросить", "rand \"% 1,% 1,% 1\"")}, options);
    // All 10 games take the only choice and die at once, so the fatals form a single entry whose
    // path has one step.
    ASSERT_EQ(report.fatals.size(), 1u);
    EXPECT_EQ(report.fatals[0].number, virn::err::kSubscriptOutOfRange);
    EXPECT_EQ(report.fatals[0].path.size(), 1u);
}

TEST(Playtest, theSameSeedGivesTheSameReport)
{
    TempQuestDir dir;
    std::vector<RoomRow> rooms = trapQuest();
    // The first choice now goes at random to room 2 or 3, so the course of the games depends on
    // the seed.
    rooms[0].d[0] = QStringLiteral("rand \"% 2,% 3\"");
    dir.createQuest(insertRooms(rooms));
    Options options;
    options.games = 300;
    options.seed = 42;
    // Each play starts afresh, so equal reports show that the seed alone fixes the games; a
    // changed seed must change the text, which shows the seed is actually used.
    const QString first = formatText(play(dir.filePath(), options));
    EXPECT_EQ(formatText(play(dir.filePath(), options)), first);
    EXPECT_EQ(formatJson(play(dir.filePath(), options)), formatJson(play(dir.filePath(), options)));
    options.seed = 43;
    EXPECT_NE(formatText(play(dir.filePath(), options)), first);
}

TEST(Playtest, theDemoQuestReachesAllItsEndingsWithoutATrap)
{
    // The demo quest's endings are rooms 13, 14 and 15, and none of its games may die, go off the
    // rooms or loop.
    const Report report = play(QStringLiteral(VIRN_DEMO_QUEST), Options{});
    EXPECT_EQ(report.gamesPlayed, 1000);
    ASSERT_EQ(report.endings.size(), 3u);
    for (const int room : {13, 14, 15})
        EXPECT_GT(report.endings.count(room), 0u) << room;
    EXPECT_TRUE(report.fatals.empty());
    EXPECT_TRUE(report.offRooms.empty());
    EXPECT_TRUE(report.unvisited.empty());
    EXPECT_EQ(report.loopGames, 0);
}

TEST(Playtest, aQuestThatCannotStartIsOneFatalAtTheStart)
{
    TempQuestDir dir;
    // The only room has a null story, so the start itself fails, giving one fatal with an empty
    // path.
    const Report report = playQuest(dir, {room("Старт", std::nullopt).choice(1, "a", "")});
    ASSERT_EQ(report.fatals.size(), 1u);
    EXPECT_TRUE(report.startFailed);
    EXPECT_TRUE(report.fatals[0].path.empty());
    EXPECT_EQ(report.fatals[0].number, virn::err::kInvalidUseOfNull);
}

TEST(Playtest, aMissingFileIsTheErrorThePlayerGives)
{
    TempQuestDir dir;
    // A missing file produces no report; it throws the RuntimeError kFileNotFound, and FAIL
    // catches a return without it.
    try {
        play(dir.filePath(), Options{});
        FAIL();
    } catch (const virn::RuntimeError& e) {
        EXPECT_EQ(e.number(), virn::err::kFileNotFound);
    }
}

// The quest is played where it lies, whatever its name holds: neither the working folder nor the
// data.mdb in it takes part.
TEST(Playtest, playsTheNamedFileWhereItLiesSemicolonsAndAll)
{
    TempQuestDir here; // the working folder, with a quest of its own
    here.createQuest(insertRooms({room("Здесь", "").choice(1, "Стоять", "% 1")}));
    // StayOut leaves the working folder at here, so a quest looked up in the working folder would
    // be the wrong one.
    TempQuestDir away(TempQuestDir::Entry::StayOut);
    away.createQuest(insertRooms({room("Там", "").choice(1, "Уйти", "end 2"), room("Конец", "")}));
    // The renamed file's name holds semicolons and a Provider= part, and the report must still be
    // of this very file.
    const QString path = away.path() + QStringLiteral("/квест;Provider=x;1.mdb");
    ASSERT_TRUE(QFile::rename(away.filePath(), path));

    const QString folder = QDir::currentPath();
    bool stayed = true;
    Options options;
    options.games = 20;
    const Report report =
        play(path, options, [&](qint64) { stayed = stayed && QDir::currentPath() == folder; });
    EXPECT_TRUE(stayed) << "the working folder changed during the games";
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(report.file, path);
    // All 20 games end at room 2, and the first room is Там, which only the quest in away has.
    EXPECT_EQ(report.endings, (std::map<int, qint64>{{2, 20}}));
    EXPECT_EQ(report.rooms.at(0).title, QStringLiteral("Там"));
}

// A provider is missing: 4.0 alone, the games start on 3.51 as the player's do; both, no game
// starts, with the error the player would report.
TEST(Playtest, startsAsThePlayerStartsWithTheProvidersThatAreThere)
{
    // Marks the named providers as unavailable for its lifetime and as available again when
    // destroyed, so later tests find them; it cannot be copied, so each provider is restored only
    // once.
    struct Missing
    {
        std::vector<QString> names;
        explicit Missing(std::vector<QString> providers) : names(std::move(providers))
        {
            for (const QString& name : names)
                virn::providers::setAvailable(name, false);
        }
        ~Missing()
        {
            for (const QString& name : names)
                virn::providers::setAvailable(name, true);
        }
        Missing(const Missing&) = delete;
        Missing& operator=(const Missing&) = delete;
    };
    TempQuestDir dir;
    dir.createQuest(insertRooms({room("Старт", "").choice(1, "Уйти", "end 2"), room("Конец", "")}));
    Options options;
    options.games = 5;
    const QString whole = formatText(play(dir.filePath(), options));
    {
        const Missing missing({virn::providers::kJet4});
        // With Jet 4 alone missing, the report must be identical to the one made with every
        // provider present.
        EXPECT_EQ(formatText(play(dir.filePath(), options)), whole);
    }
    // This guard lives to the end of the test, so both providers are restored only after the
    // assertions below.
    const Missing missing({virn::providers::kJet4, virn::providers::kJet351});
    const Report report = play(dir.filePath(), options);
    EXPECT_TRUE(report.startFailed);
    ASSERT_EQ(report.fatals.size(), 1u);
    EXPECT_EQ(report.fatals[0].number, virn::err::kProviderNotFound);
    EXPECT_EQ(report.gamesPlayed, 0);
}

} // namespace
