/*
 * Checks how SubmitAction turns the action box's text into one script run. In the kRooms table
 * every script shows a message naming its own field, so the returned messages show which script
 * ran, and kWrong is what shows when nothing matches. The tests cover whole-text and
 * case-insensitive matching without trimming, hidden "non" choices, null scripts that are never
 * read, PickChoice filling the box, and Go while the cursor is off the rooms.
 */
#include "recordingview.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

using namespace virn;
using virn::testing::errorOf;
using virn::testing::GameFixture;
using virn::testing::TempQuestDir;

namespace {

const QString kWrong = QStringLiteral("Введите корректную комманду!");

// Each script says which one ran; room 2's choices 1 and 3 are hidden ("non"), and so is its
// secret action; room 3 has no scripts at all but for d2.
const QString kRooms = QStringLiteral(
    "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
    "('Первая', 'h1', 'Идти', 'Ждать', 'Идти', 'Открыть', 'msg d1', 'msg d2', 'msg d3', "
    "'msg d4', 'Открыть', 'msg dthing'),"
    "('Вторая', 'h2', 'non', 'Ёлка', 'non', 'Дверь', 'msg d1', 'msg d2', 'msg d3', 'msg d4', "
    "'non', 'msg dthing'),"
    "('Третья', 'h3', 'Один', 'Два', 'Три', 'Четыре', NULL, 'msg d2', NULL, NULL, 'ключ', NULL),"
    "('Четвёртая', 'h4', 'А', 'Б', 'В', 'Г', 'msg d1', 'msg d2', 'msg d3', 'msg d4', "
    "'non', 'msg dthing');");

class ActionInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.createQuest(kRooms);
        f.game.StartGame();
    }

    // Messages are cleared first, so the returned list holds only what this one submission showed.
    QStringList submit(const QString& action)
    {
        f.view.messages.clear();
        f.view.action = action;
        f.game.SubmitAction();
        return f.view.messages;
    }

    TempQuestDir dir;
    GameFixture f;
};

} // namespace

TEST_F(ActionInput, MatchesWholeTextsCaseInsensitively)
{
    const struct
    {
        const char* name;
        QString action;
        QStringList ran;
    } cases[] = {
        {"exact caption", "Ждать", {"d2"}},
        {"capitals", "ЖДАТЬ", {"d2"}},
        {"lowest of two equal captions", "идти", {"d1"}},
        {"a choice wins over the secret action", "открыть", {"d4"}},
        {"blank in front", " Ждать", {kWrong}},
        {"blank behind", "Ждать ", {kWrong}},
        {"empty action", "", {kWrong}},
        {"nothing like it", "прыгнуть", {kWrong}},
    };
    // Room 1 has "Идти" as both choice 1 and choice 3, and "Открыть" as both choice 4 and the
    // secret action. The expected results show the lowest-numbered choice wins, and choices are
    // tried before the secret action.
    for (const auto& c : cases)
        EXPECT_EQ(submit(c.action), c.ran) << c.name;
}

TEST_F(ActionInput, HiddenChoicesAndTheSecretAction)
{
    f.game.GoToRoom(2);
    // GoToRoom shows the room through ShowRoom, which selects choice 1 and so copies its caption
    // into the box even though that choice is hidden.
    EXPECT_EQ(f.view.action, "non") << "ShowRoom put the hidden choice 1 into the box";
    EXPECT_EQ(submit("non"), QStringList{"d1"});
    EXPECT_EQ(submit("NON"), QStringList{"d1"});
    EXPECT_EQ(submit("ЁЛКА"), QStringList{"d2"}) << "Cyrillic case mapping";

    f.game.GoToRoom(4);
    // Room 4's choices are ordinary captions and its secret action is "non", so "Non" reaches
    // dthing. The trailing blank in "non " makes it a different text.
    EXPECT_EQ(submit("Non"), QStringList{"dthing"}) << "a secret action of \"non\" is matched";
    EXPECT_EQ(submit("non "), QStringList{kWrong});
}

TEST_F(ActionInput, OnlyTheMatchedScriptIsRead)
{
    f.game.GoToRoom(3);
    // Room 3's other scripts are NULL, yet submitting "два" succeeds, so only the matched script
    // field is read.
    EXPECT_EQ(submit("два"), QStringList{"d2"}) << "the null scripts of the others do no harm";
    // The secret action "ключ" matches, but its dthing is NULL, so the read fails and the error
    // leaves SubmitAction uncaught.
    EXPECT_EQ(errorOf([&] { submit("ключ"); }), err::kInvalidUseOfNull);
}

// At start-up, hidden choices keep their initial captions "ВопросN", and those captions are what a
// typed action matches. Choice 3's NULL caption still matches its initial caption,
// case-insensitively. The empty secret action matches an empty box.
TEST_F(ActionInput, StartUpCaptionsOfHiddenChoicesMatch)
{
    TempQuestDir other;
    other.createQuest("INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing)"
                      " VALUES ('x', 'h', 'Один', 'non', NULL, 'non', 'msg d1', 'msg d2', "
                      "'msg d3', 'msg d4', '', 'msg dthing');");
    GameFixture g;
    g.game.StartGame();
    // This repeats submit for the second fixture g, since the submit member works only on f.
    const auto run = [&](const QString& action) {
        g.view.messages.clear();
        g.view.action = action;
        g.game.SubmitAction();
        return g.view.messages;
    };
    EXPECT_EQ(run("Вопрос2"), QStringList{"d2"});
    EXPECT_EQ(run("вопрос3"), QStringList{"d3"});
    EXPECT_EQ(run(""), QStringList{"dthing"}) << "an empty action equals an empty secret action";
}

TEST_F(ActionInput, PickChoiceCopiesTheCaptionAndGoRunsIt)
{
    // The box is filled with other text first, to show that PickChoice replaces it and runs
    // nothing until SubmitAction.
    f.view.action = "набрано";
    f.game.PickChoice(2);
    EXPECT_EQ(f.view.action, "Ждать");
    EXPECT_TRUE(f.view.messages.isEmpty());
    f.game.SubmitAction();
    EXPECT_EQ(f.view.messages, QStringList{"d2"});
}

TEST_F(ActionInput, GoIsSilentOffTheRooms)
{
    // Room 9 lies beyond the four rows of kRooms, so Go finds no room and shows nothing, not even
    // kWrong.
    f.game.RunScript("% 9");
    EXPECT_TRUE(submit("Идти").isEmpty());
    f.game.NewGame();
    // After NewGame, "% 0" leaves the cursor before the first room, the other off-the-rooms
    // position.
    f.game.RunScript("% 0");
    EXPECT_TRUE(submit("Идти").isEmpty()) << "before the first room too";
}
