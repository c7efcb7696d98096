/*
 * Tests the player's window helpers. It checks the twip to pixel conversion at 96 dpi and that
 * message boxes are captioned with the application title. It also checks that errors thrown from
 * event handlers, even inside two nested modal windows or past every guard, are reported on stderr
 * and in a box before the program exits with code 1.
 */
#include "windowkit.h"

#include "runtimeerror.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include <cstdio>

using namespace virn;

namespace {

// Shows each message box on stderr instead of waiting for a click, so a death test can read it.
void printMessageBoxes()
{
    ui::testing::setMessageHandler([](const ui::testing::ShownMessage& message) {
        std::fprintf(stderr, "box [%s] %s\n", qPrintable(message.title), qPrintable(message.text));
    });
}

} // namespace

TEST(WindowKit, TwipsArePixelsAt96Dpi)
{
    // At 96 dpi 15 twips make one pixel: 6030 / 15 = 402, and 120, 3600, 4455, 375 become 8, 240,
    // 297, 25.
    EXPECT_EQ(ui::px(6030), 402);
    EXPECT_EQ(ui::px(15), 1);
    EXPECT_EQ(ui::pxRect(120, 3600, 4455, 375), QRect(8, 240, 297, 25));
}

TEST(WindowKit, MessageBoxIsCaptionedWithTheApplicationTitle)
{
    QList<ui::testing::ShownMessage> shown;
    ui::testing::setMessageHandler(
        [&](const ui::testing::ShownMessage& message) { shown << message; });
    ui::messageBox(QStringLiteral("Введите корректную комманду!"));
    // The handler is removed before the assertions, so it cannot outlive the local list it appends
    // to.
    ui::testing::reset();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Virn");
    EXPECT_EQ(shown[0].text, "Введите корректную комманду!");
}

TEST(WindowKit, AnErrorInsideNestedModalWindowsEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both throws run inside ui::guarded. The "returned" and "went on" lines would appear only if
    // either modal loop came back after the error.
    EXPECT_EXIT(
        {
            printMessageBoxes();
            auto* outer = new QDialog;
            QTimer::singleShot(0, outer, ui::guarded([outer] {
                                   auto* inner = new QDialog(outer);
                                   QTimer::singleShot(
                                       0, inner, ui::guarded([] { throw err::typeMismatch(); }));
                                   ui::showModal(inner);
                                   std::fprintf(stderr, "the inner window returned\n");
                               }));
            ui::showModal(outer);
            std::fprintf(stderr, "the program went on\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "Ошибка выполнения '13':\n\nНесоответствие типа\nbox \\[Virn\\] Ошибка выполнения '13':");
}

TEST(WindowKit, AnErrorThatSlipsPastEveryHandlerIsStillReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This throw has no guard and leaves through exec's event loop. It must still be reported with
    // the overflow description and exit code 1.
    EXPECT_EXIT(
        {
            printMessageBoxes();
            QTimer::singleShot(0, qApp, [] { throw err::overflow(); });
            QApplication::exec();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Ошибка выполнения '6':\n\nПереполнение");
}
