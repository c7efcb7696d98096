// Plays the demo quest from room 1 to its endings through the engine, as a player would.
#include "recordingview.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace virn;
using virn::testing::GameFixture;
using virn::testing::TempQuestDir;

namespace {

class DemoQuest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp ends the test if the demo quest cannot be copied to the temporary quest
        // path.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), dir.filePath()));
        f.game.StartGame();
    }

    // Clicks choice n (as the window does, through SelectChoice) and presses Go.
    void choose(int n)
    {
        // Choosing while Go is disabled, as after an ending, fails here instead of silently
        // pressing Go.
        ASSERT_TRUE(f.view.goEnabled);
        f.view.SelectChoice(n);
        f.game.SubmitAction();
    }
    void type(const QString& action)
    {
        f.view.action = action;
        f.game.SubmitAction();
    }

    TempQuestDir dir;
    GameFixture f;
};

} // namespace

TEST_F(DemoQuest, ThroughTheCarToTheRoadHome)
{
    // The first display titles rooms "Virn 1.0-"; every later room reads "Virn 1.0b-".
    EXPECT_EQ(f.view.title, "Virn 1.0-Ночная дорога");
    type("ОГЛЯДЕТЬСЯ");
    EXPECT_EQ(f.view.messages, QStringList{"Вокруг только тёмные поля и ветер."});

    choose(2);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Красная машина");
    type("багажник");
    EXPECT_EQ(f.view.messages.last(), "В багажнике только старая карта.");

    // draws are the values the scripted random source hands to the quest's random commands, taken
    // in order. 0.9 and then 0.2 steer the same choice to different rooms.
    f.random.draws = {0.9f}; // the engine does not start
    choose(2);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Тишина под капотом");
    f.random.draws = {0.2f}; // now it does
    choose(1);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Мотор завёлся");
    choose(1);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Дорога домой (end)");
    EXPECT_TRUE(f.view.story.endsWith("Конец."));
    // An ending disables Go, hides the action box and, in this ending, hides choice 4 too.
    EXPECT_FALSE(f.view.goEnabled);
    EXPECT_FALSE(f.view.actionVisible);
    EXPECT_FALSE(f.view.visible(4));

    // NewGame leaves the ended state, shows room 1 with the later "1.0b" prefix and enables Go
    // again.
    f.game.NewGame();
    EXPECT_EQ(f.view.title, "Virn 1.0b-Ночная дорога");
    EXPECT_TRUE(f.view.goEnabled);
}

TEST_F(DemoQuest, SecretDoorAndTheTreasureInTheAttic)
{
    choose(1);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Крыльцо");
    // A typed text matching the porch's secret action moves to the house.
    type("Открыть дверь");
    EXPECT_EQ(f.view.title, "Virn 1.0b-В доме");
    choose(2);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Чердак");
    choose(4);
    EXPECT_EQ(f.view.messages.last(), "Красная машина внизу блестит от росы.");
    type("Письма");
    EXPECT_EQ(f.view.messages.last(), "Под письмами золотая монета!");
    EXPECT_EQ(f.view.title, "Virn 1.0b-Клад (end)");
    EXPECT_FALSE(f.view.goEnabled);
}

TEST_F(DemoQuest, TheForestLeadsBackByChanceAndTheOldManKeepsYou)
{
    choose(3);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Лес");
    f.random.draws = {0.7f};
    choose(1);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Крыльцо") << "rndm leads to room 2 on a high draw";
    choose(2);
    choose(1);
    EXPECT_EQ(f.view.messages.last(), "Под ковриком ключ!");
    EXPECT_EQ(f.view.title, "Virn 1.0b-В доме");
    choose(1);
    choose(1);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Утро (end)");
    // Unlike the car ending, this one keeps choice 4 visible, and selecting it still fills the
    // action box.
    EXPECT_TRUE(f.view.visible(4)) << "the ending room offers its fourth choice";
    f.view.SelectChoice(4);
    EXPECT_EQ(f.view.action, "Попрощаться");
}
