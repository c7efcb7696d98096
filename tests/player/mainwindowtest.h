#pragma once
// The player's main window under test: a small quest of three rooms, the fixture that opens
// the window on it and collects its messages, and the ways a user clicks its controls.

#include "controls.h"
#include "frmmain.h"
#include "messagebox.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace virn::testing {

// Room 1 offers three choices (one caption with "&"), hides the fourth and has a secret
// action; room 2 hides its choice 1; room 3 ends the game and keeps choice 4 offered.
inline const QString kQuest = QStringLiteral(
    "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
    "('Перекрёсток', 'Строка один' || char(13) || char(10) || 'Строка два', 'Налево', "
    "'Tom & Jerry', 'Направо', 'non', '% 2', 'msg \"Мультфильм\"', '% 3', '', 'тайна', "
    "'msg \"Вы нашли тайник\"; end 3'),"
    "('Тупик', 'Дальше пути нет.', 'non', 'Назад', 'non', 'non', '% 1', '% 1', '', '', 'non', ''),"
    "('Финиш', 'Вы дошли.', 'non', 'non', 'non', 'Оглянуться', '', '', '', 'msg \"Позади "
    "перекрёсток\"', 'non', '');");

inline QAction& command(const QWidget& window, const QString& name)
{
    return control<QAction>(window, name);
}

// A click where the user would click: on the indicator of an option button, inside a
// command button.
inline void click(QAbstractButton& button)
{
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button.height() / 2));
}

inline QRadioButton& choice(const QWidget& window, int n)
{
    return control<QRadioButton>(window, QStringLiteral("q%1").arg(n));
}

inline QStringList storyLines(const QPlainTextEdit& box)
{
    QStringList lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

class MainWindowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ui::testing::setMessageHandler([this](const ui::testing::ShownMessage& message) {
            EXPECT_EQ(message.title, "Virn");
            messages << message.text;
        });
    }
    void TearDown() override { ui::testing::reset(); }

    frmMain& openPlayer()
    {
        window = std::make_unique<frmMain>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    void useDemoQuest()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), dir.filePath()));
    }

    // Clicks choice n, then Go.
    void play(int n)
    {
        click(choice(*window, n));
        click(control<QPushButton>(*window, "go_next"));
    }

    TempQuestDir dir;
    std::unique_ptr<frmMain> window;
    QStringList messages;
};

} // namespace virn::testing
