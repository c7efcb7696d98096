/*
 * Tests the window kit's twips conversion, message and question boxes and the fatal-error path.
 * Some tests replace boxes with the testing seams' handlers. Others let a real QMessageBox open
 * and answer it from a zero-delay timer, which fires inside that box's own modal loop. The death
 * tests check the report text on stderr and exit status 1, since reportFatal ends the process from
 * however deep a loop.
 */
#include "fatalerror.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "twips.h"

#include "runtimeerror.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace virn;

namespace {

// Shows each message box on stderr instead of waiting for a click, so a death test can read it.
void printMessageBoxes()
{
    // The handler stays set for the rest of the process; in these death tests that is the child,
    // which ends at the report.
    ui::testing::setMessageHandler([](const ui::testing::ShownMessage& message) {
        std::fprintf(stderr, "box [%s] %s\n", qPrintable(message.title), qPrintable(message.text));
    });
}

struct SeenBox
{
    QString title;
    QString text;
    bool plain = false; // the box and the label that shows the text take it as plain text
    QStringList buttons;
};

// What the message box on the screen shows.
SeenBox seenBox(const QMessageBox& box)
{
    SeenBox seen;
    // The text is read from the label by its object name; when no such child exists the text stays
    // empty and the comparisons fail rather than crash.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    seen.title = box.windowTitle();
    seen.text = label ? label->text() : QString();
    // Both the box and its label must be plain; a missing label makes this false.
    seen.plain = box.textFormat() == Qt::PlainText && label && label->textFormat() == Qt::PlainText;
    for (QAbstractButton* button : box.buttons())
        seen.buttons << button->text();
    return seen;
}

// Waits for the next modal message box, notes what it shows and presses `key` on it.
void answerNextBox(SeenBox& seen, Qt::Key key = Qt::Key_Return)
{
    // A zero-delay timer runs once the next event loop turns, which is the exec() of the box
    // opened right after; `seen` is captured by reference and stays alive because the caller is
    // still blocked in that exec().
    QTimer::singleShot(0, [&seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // With no modal box, nothing is recorded or pressed, and the caller's expectations
            // then fail on the empty SeenBox.
            std::fprintf(stderr, "no box is shown\n");
            return;
        }
        seen = seenBox(*box);
        QTest::keyClick(box, key);
    });
}

// Texts with tags, entities, a document type and a link, each of which must reach the label
// unchanged instead of being rendered.
const char* const kMarkup[] = {
    "<b>жирный</b>&<i>x</i>",
    "<font color=red>красный</font>",
    "строка<p>вторая",
    "&amp; &lt;tag&gt; &#1046;",
    "<!DOCTYPE html><html><body>Страница</body></html>",
    "<a href=\"https://example.org\">ссылка</a>",
    "Tom & Jerry, 1 < 2 > 0",
};

} // namespace

TEST(WindowKit, TwipsArePixelsAt96Dpi)
{
    // Integer division by 15 truncates: 6030 / 15 = 402, 15 / 15 = 1, and for the rectangle 120 →
    // 8, 3600 → 240, 4455 → 297, 375 → 25.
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
    // Reset before asserting, so a failing ASSERT does not leave the handler set for later tests.
    ui::testing::reset();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Virn");
    EXPECT_EQ(shown[0].text, "Введите корректную комманду!");
}

TEST(WindowKit, BoxesShowTheirTextExactlyAsWritten)
{
    for (const char* markup : kMarkup) {
        const QString text = QString::fromUtf8(markup);
        SCOPED_TRACE(markup);
        SeenBox message;
        // The answer must be armed before the call, since messageBox blocks in exec() until the
        // box is dismissed.
        answerNextBox(message);
        ui::messageBox(text);
        EXPECT_EQ(message.title, "Virn");
        EXPECT_EQ(message.text, text);
        EXPECT_TRUE(message.plain);

        SeenBox question;
        answerNextBox(question, Qt::Key_Escape);
        // Esc presses the escape button, which askBox sets to the last answer, index 1 here; the
        // second answer's tags must stay literal in the button text.
        EXPECT_EQ(ui::askBox(text, {"Да", "<b>Нет</b>"}), 1) << "Esc takes the last answer";
        EXPECT_EQ(question.title, "Virn");
        EXPECT_EQ(question.text, text);
        EXPECT_TRUE(question.plain);
        EXPECT_EQ(question.buttons, QStringList({"Да", "<b>Нет</b>"}));
    }
    SeenBox question;
    answerNextBox(question, Qt::Key_Return);
    // Return presses the default button, which askBox sets to the first of the three answers.
    EXPECT_EQ(ui::askBox("Записать?", {"Да", "Нет", "Отмена"}), 0) << "Enter takes the first";
}

TEST(WindowKit, TheFatalReportShowsItsTextExactlyAsWritten)
{
    // The threadsafe style runs the death test in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTimer::singleShot(0, [] {
                // Runs in the report's own box loop.
                QTimer::singleShot(0, [] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box)
                        return;
                    const SeenBox seen = seenBox(*box);
                    std::fprintf(stderr, "shown %s: [%s]\n", seen.plain ? "plain" : "formatted",
                                 qPrintable(seen.text));
                    QTest::keyClick(box, Qt::Key_Return);
                });
                // The guarded throw reaches reportFatal, which opens its box; the inner timer
                // queued just before fires in that box's loop, prints what it shows and presses
                // Return, and then the report exits with status 1, so std::exit(0) is never
                // reached.
                ui::guard([] { throw virn::RuntimeError(5, "<b>жирный</b>&<i>x</i>"); });
            });
            QApplication::exec();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "shown plain: \\[Ошибка выполнения '5':\n\n<b>жирный</b>&<i>x</i>\\]");
}

// The error is thrown while two dialog loops are nested; the expected stderr holds the report text
// followed by the box line from printMessageBoxes, and neither "returned" nor "went on" line may
// appear.
TEST(WindowKit, AnErrorInsideNestedModalWindowsEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            printMessageBoxes();
            auto* outer = new QDialog;
            QTimer::singleShot(0, outer, ui::guarded([outer] {
                                   auto* inner = new QDialog(outer);
                                   QTimer::singleShot(
                                       0, inner, ui::guarded([] { throw err::typeMismatch(); }));
                                   // A QDialog goes through exec(), nesting a second modal loop
                                   // inside the outer one.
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

// The throw reaches event dispatch with nothing guarding it; the test expects the same report that
// Application::notify produces for an escaped exception.
TEST(WindowKit, AnErrorThatSlipsPastEveryHandlerIsStillReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            printMessageBoxes();
            QTimer::singleShot(0, qApp, [] { throw err::overflow(); });
            QApplication::exec();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Ошибка выполнения '6':\n\nПереполнение");
}
