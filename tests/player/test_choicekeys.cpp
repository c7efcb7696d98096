// The choices of the player's main window under the keyboard as the rooms change: the real
// frmMain on Qt's offscreen platform, driven by key presses alone through the demo quest.
#include "controls.h"
#include "frmmain.h"
#include "messagebox.h"
#include "tempquest.h"
#include "typing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using virn::frmMain;
using virn::testing::control;
using virn::testing::TempQuestDir;
namespace ui = virn::ui;

namespace {

QRadioButton& choice(const QWidget& window, int n)
{
    return control<QRadioButton>(window, QStringLiteral("q%1").arg(n));
}

QString focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the focus";
    QTest::keyClick(focus, key, modifiers);
}

void type(const QString& text)
{
    virn::testing::typeText(QApplication::focusWidget(), text);
}

// The controls that Tab visits from the focused one until it is back there; Tab goes all the
// way round, so nothing changes.
QStringList tabCycle()
{
    QStringList visited{focusName()};
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Tab);
        if (focusName() == visited.first())
            return visited;
        visited << focusName();
    }
    visited << QStringLiteral("(no way back)");
    return visited;
}

// One step of play by keys, and what the window should show after it.
struct Step
{
    const char* what;
    std::function<void()> keys;
    const char* room;        // the title after the keys
    QString focused;         // the control with the focus after the keys
    QStringList cycle;       // Tab from the focused control round to it again
    int checked;             // the checked choice, kept as the engine set it
    const char* action = ""; // the action box, kept as the engine set it
};

class ChoiceKeysTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ui::testing::setMessageHandler(
            [this](const ui::testing::ShownMessage& message) { messages << message.text; });
        ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), dir.filePath()));
        window = std::make_unique<frmMain>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        ui::testing::reset();
    }

    void play(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.keys();
            ASSERT_EQ(window->GetTitle(), QStringLiteral("Virn 1.0b-") + step.room);
            EXPECT_EQ(focusName(), step.focused);
            EXPECT_EQ(tabCycle(), step.cycle);
            EXPECT_EQ(choice(*window, 1).group()->checkedButton(), &choice(*window, step.checked));
            EXPECT_EQ(window->GetActionText(), step.action);
        }
    }

    TempQuestDir dir;
    std::unique_ptr<frmMain> window;
    QStringList messages;
};

const QStringList kFromChoice1 = {"q1", "go_next", "act", "hist"};

// Into «В доме» from the start: choice 1 to the porch, then its secret action typed.
const Step kIntoTheHouse = {"into the house",
                            [] {
                                press(Qt::Key_Space);
                                press(Qt::Key_Return);
                                press(Qt::Key_Tab);
                                press(Qt::Key_Tab);
                                press(Qt::Key_A, Qt::ControlModifier);
                                type(QStringLiteral("открыть дверь"));
                                press(Qt::Key_Return);
                            },
                            "В доме",
                            "act",
                            {"act", "hist", "q1", "go_next"},
                            1,
                            "Поговорить со стариком"};

// The way a new player went: a choice below the first, then Enter, Enter and Enter again.
TEST_F(ChoiceKeysTest, AfterEveryRoomTheFocusIsOnTheChoiceEnterRuns)
{
    play({
        kIntoTheHouse,
        {"to «Уйти на дорогу» by the arrows, Enter",
         [] {
             press(Qt::Key_Backtab, Qt::ShiftModifier);
             press(Qt::Key_Backtab, Qt::ShiftModifier);
             press(Qt::Key_Down);
             press(Qt::Key_Down);
             press(Qt::Key_Return);
         },
         "Ночная дорога", "q1", kFromChoice1, 1, "Подойти к дому"},
        {"Enter", [] { press(Qt::Key_Return); }, "Крыльцо", "q1", kFromChoice1, 1, "Постучать"},
        {"Enter: a message, then a room with two choices", [] { press(Qt::Key_Return); }, "У двери",
         "q1", kFromChoice1, 1, "Крикнуть «Есть кто-нибудь?»"},
    });
    EXPECT_EQ(messages, QStringList({"Никто не отвечает..."}));

    // The arrows reach the other choice and back, and select what they reach.
    press(Qt::Key_Down);
    EXPECT_EQ(focusName(), "q2");
    EXPECT_TRUE(choice(*window, 2).isChecked());
    EXPECT_EQ(window->GetActionText(), "Отойти от двери");
    press(Qt::Key_Up);
    EXPECT_EQ(focusName(), "q1");
    EXPECT_TRUE(choice(*window, 1).isChecked());
}

TEST_F(ChoiceKeysTest, TabComesBackToTheChoiceEnterRuns)
{
    const auto backToTheChoices = [] { press(Qt::Key_Backtab, Qt::ShiftModifier); };
    play({
        {"from Go: choice 3 «Пойти в лес» by the arrows, Tab, Enter",
         [] {
             press(Qt::Key_Down);
             press(Qt::Key_Down);
             press(Qt::Key_Tab);
             press(Qt::Key_Return);
         },
         "Лес",
         "go_next",
         {"go_next", "act", "hist", "q1"},
         1,
         "Идти наугад"},
        {"Shift+Tab", backToTheChoices, "Лес", "q1", kFromChoice1, 1, "Идти наугад"},
    });
}

TEST_F(ChoiceKeysTest, AChoiceHiddenUnderTheFocusGivesItToTheChoiceEnterRuns)
{
    play({
        {"choice 3 «Пойти в лес» by the arrows, Enter: the forest has no choice 3",
         [] {
             press(Qt::Key_Down);
             press(Qt::Key_Down);
             press(Qt::Key_Return);
         },
         "Лес", "q1", kFromChoice1, 1, "Идти наугад"},
        {"choice 2 «Вернуться на дорогу», Enter",
         [] {
             press(Qt::Key_Down);
             press(Qt::Key_Return);
         },
         "Ночная дорога", "q1", kFromChoice1, 1, "Подойти к дому"},
    });
}

TEST_F(ChoiceKeysTest, TheActionBoxKeepsTheFocusAndTabStillReachesTheChoices)
{
    play({
        kIntoTheHouse,
        {"«В доме» choice 3 by the arrows, then back in the action box",
         [] {
             press(Qt::Key_Backtab, Qt::ShiftModifier);
             press(Qt::Key_Backtab, Qt::ShiftModifier);
             press(Qt::Key_Down);
             press(Qt::Key_Down);
             press(Qt::Key_Tab);
             press(Qt::Key_Tab);
             press(Qt::Key_Return);
         },
         "Ночная дорога",
         "act",
         {"act", "hist", "q1", "go_next"},
         1,
         "Подойти к дому"},
    });
}

} // namespace
