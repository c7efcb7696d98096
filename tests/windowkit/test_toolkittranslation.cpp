// Qt's own texts (context menus, standard buttons) in Russian under a Russian locale, in the
// windows of the player, the editor and the launcher.
#include "frmmain.h"
#include "launcherwindow.h"
#include "programs.h"
#include "tempquest.h"
#include "textbox.h"
#include "windowkit.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace ui = virn::ui;

namespace {

// The texts of a context menu's commands, without their shortcut keys.
QStringList commands(std::unique_ptr<QMenu> menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

const QStringList kLineCommands = {"&Отменить действие", "&Повторить действие", "&Вырезать",
                                   "&Копировать",        "В&ставить",           "Удалить",
                                   "Выделить всё"};

TEST(ToolkitTranslation, TheLocaleIsRussian)
{
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
}

TEST(ToolkitTranslation, TheActionBoxOfThePlayerHasARussianContextMenu)
{
    virn::testing::TempQuestDir dir;
    dir.createQuest();
    virn::frmMain window;
    auto* act = window.findChild<QLineEdit*>("act");
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(commands(std::unique_ptr<QMenu>(act->createStandardContextMenu())), kLineCommands);
    auto* hist = window.findChild<QPlainTextEdit*>("hist");
    EXPECT_EQ(commands(std::unique_ptr<QMenu>(hist->createStandardContextMenu())).first(),
              "&Копировать")
        << "the story box is read-only";
}

TEST(ToolkitTranslation, TheEditorsBoxesHaveRussianContextMenus)
{
    virn::editor::TextBox line(virn::editor::TextBox::Kind::SingleLine);
    EXPECT_EQ(commands(std::unique_ptr<QMenu>(
                  static_cast<QLineEdit*>(line.editor())->createStandardContextMenu())),
              kLineCommands);
    virn::editor::TextBox story(virn::editor::TextBox::Kind::MultiLine);
    EXPECT_EQ(
        commands(std::unique_ptr<QMenu>(
                     static_cast<QPlainTextEdit*>(story.editor())->createStandardContextMenu()))
            .first(),
        "&Отменить действие");
}

TEST(ToolkitTranslation, TheLaunchersDialogsHaveRussianButtons)
{
    class NoPrograms : public virn::launcher::Programs
    {
        std::unique_ptr<virn::launcher::Started> start(const QString&, const QString&,
                                                       const QStringList&) override
        {
            return nullptr;
        }
    } programs;
    QTemporaryDir temp;
    virn::launcher::LauncherWindow window(programs, temp.filePath("user"), temp.filePath("none"));
    window.show();
    for (const char* opens : {"newQuest", "open"}) {
        SCOPED_TRACE(opens);
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                buttons << button->text();
            dialog->close();
        });
        window.findChild<QPushButton*>(opens)->click();
        EXPECT_TRUE(buttons.contains("Отмена")) << buttons.join(", ").toStdString();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The locale is read when the application starts.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANGUAGE", "");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application app(argc, argv, QStringLiteral("Virn"));
    return RUN_ALL_TESTS();
}
