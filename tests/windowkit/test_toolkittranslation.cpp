// Qt's own texts (context menus, standard buttons, the file dialog's columns) in Russian, in the
// windows of the player, the editor and the launcher, under whatever locale the test is run
// (a Russian, an English and the C locale: see CMakeLists.txt).
#include "application.h"
#include "controls.h"
#include "frmmain.h"
#include "launcherwindow.h"
#include "programs.h"
#include "tempquest.h"
#include "textbox.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace ui = virn::ui;

namespace {

// The texts of a context menu's commands, without their shortcut keys.
QStringList commands(std::unique_ptr<QMenu> menu)
{
    // Separators are skipped, and section keeps what comes before the first tab, where Qt appends
    // an action's shortcut. The menu is deleted when the unique_ptr argument goes out of scope.
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

// The commands of an editable single-line box in Qt's order, with the & that marks each mnemonic
// letter.
const QStringList kLineCommands = {"&Отменить действие", "&Повторить действие", "&Вырезать",
                                   "&Копировать",        "В&ставить",           "Удалить",
                                   "Выделить всё"};

TEST(ToolkitTranslation, TheActionBoxOfThePlayerHasARussianContextMenu)
{
    virn::testing::TempQuestDir dir;
    // The player's window is built while a quest exists in the temporary directory.
    dir.createQuest();
    virn::frmMain window;
    auto& act = virn::testing::control<QLineEdit>(window, "act");
    EXPECT_EQ(commands(std::unique_ptr<QMenu>(act.createStandardContextMenu())), kLineCommands);
    auto& hist = virn::testing::control<QPlainTextEdit>(window, "hist");
    // The story box is read-only, so the undo, redo, cut and paste commands are left out and
    // copying comes first.
    EXPECT_EQ(commands(std::unique_ptr<QMenu>(hist.createStandardContextMenu())).first(),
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
    // The multi-line box is editable, so its menu starts with undo, unlike the player's story box.
    EXPECT_EQ(
        commands(std::unique_ptr<QMenu>(
                     static_cast<QPlainTextEdit*>(story.editor())->createStandardContextMenu()))
            .first(),
        "&Отменить действие");
}

TEST(ToolkitTranslation, TheLaunchersDialogsHaveRussianButtons)
{
    // Returns nullptr from start, so the launcher never starts another program during the test.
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
        QStringList columns;
        // click() below blocks until the modal dialog closes, so this zero-delay timer runs inside
        // the dialog's event loop; it records the dialog's buttons and columns, then closes it. A
        // failed ASSERT_NE leaves only the lambda.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                buttons << button->text();
            // The file dialog's list of files in its detailed view.
            for (const QTreeView* list : dialog->findChildren<QTreeView*>()) {
                const QAbstractItemModel* model = list->header()->model();
                for (int column = 0; column < model->columnCount(); ++column)
                    columns << model->headerData(column, Qt::Horizontal).toString();
            }
            dialog->close();
        });
        virn::testing::control<QPushButton>(window, opens).click();
        EXPECT_TRUE(buttons.contains("Отмена")) << buttons.join(", ").toStdString();
        // Only the open command shows a file dialog with a list of files; for the new quest only
        // the buttons are checked.
        if (QByteArray(opens) == "open") {
            EXPECT_EQ(columns, QStringList({"Имя", "Размер", "Тип", "Дата изменения"}));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application exists, so the platform is chosen as offscreen and the test needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Created after InitGoogleTest, which removes the test framework's own options from argc and
    // argv.
    ui::Application app(argc, argv, QStringLiteral("Virn"));
    return RUN_ALL_TESTS();
}
