// The launcher's window on Qt's offscreen platform, over real quest folders: what it lists,
// and what playing, editing, a new quest, renaming, deleting and opening start or change.
#include "launcherwindow.h"

#include "launcherwindowtesting.h"
#include "messagebox.h"
#include "modalwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

using namespace virn::launcher;
using namespace virn::testing;
namespace ui = virn::ui;

namespace {

// Opening the window lists the fixture's user quest first and the installed quest second, and
// chooses and focuses the first row; each of the nine named buttons starts enabled.
TEST_F(LauncherWindowTest, ListsTheUsersAndTheInstalledQuestsByTitle)
{
    LauncherWindow& w = open();
    EXPECT_EQ(w.windowTitle(), "Квесты Virn");
    // Each row is compared as its columns joined by " | ": the title, the folder name, a number
    // column, and where the quest is kept.
    EXPECT_EQ(rows(), QStringList({"Первая комната | Мой квест | 1 | мои квесты",
                                   "Ночная дорога | demo | 3 | установлен"}));
    // Only the title cell is bold; column 1 is checked to show that the bold is not set on the
    // whole row.
    EXPECT_TRUE(list().topLevelItem(0)->font(0).bold()) << "the title stands out";
    EXPECT_FALSE(list().topLevelItem(0)->font(1).bold());
    ASSERT_NE(w.currentQuest(), nullptr);
    EXPECT_EQ(w.currentQuest()->name(), "Мой квест") << "the first is chosen";
    EXPECT_EQ(QApplication::focusWidget(), &list());
    EXPECT_EQ(list().accessibleName(), "Квесты");
    // The details label gives the chosen quest's folder, built from the fixture's user() folder.
    EXPECT_EQ(w.findChild<QLabel*>("details")->text(), "Папка: " + user() + "/Мой квест");
    EXPECT_EQ(w.findChild<QLabel*>("heading")->text(), "&Квесты:");
    // Play is the default button in the default mode, so Return on the window plays; in Edit mode
    // the edit button is the default instead.
    EXPECT_TRUE(button("play").isDefault());
    for (const char* name :
         {"play", "edit", "newQuest", "open", "rename", "delete", "help", "about", "close"})
        EXPECT_TRUE(button(name).isEnabled()) << name;
}

TEST_F(LauncherWindowTest, PlayStartsThePlayerInTheQuestsFolder)
{
    open();
    // Down moves from the user's quest to the installed one.
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(window->currentQuest()->name(), "demo");
    // Return in the list and the click below each start the player once, so two identical entries
    // are expected.
    QTest::keyClick(&list(), Qt::Key_Return);
    button("play").click();
    // Each start is recorded as the program, " in ", then its working folder; here that is the
    // installed folder itself, with no copy made.
    EXPECT_EQ(programs.started,
              QStringList({"virn in " + installed() + "/demo", "virn in " + installed() + "/demo"}))
        << "Enter in the list and the button alike; an installed quest is played in place";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LauncherWindowTest, EditingTheUsersQuestStartsTheEditorInPlace)
{
    open();
    button("edit").click();
    EXPECT_EQ(programs.started,
              QStringList({"virn-launcher --run-editor in " + user() + "/Мой квест"}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LauncherWindowTest, AnInstalledQuestIsCopiedForEditingOnceAndThenShownAsThatCopy)
{
    // A snapshot of the installed data.mdb, used to show that copying leaves the original byte for
    // byte and state for state unchanged.
    const FileState before = FileState::of(installed() + "/demo/data.mdb");
    open();
    // selectQuest returns whether the folder was found in the list; it is asserted so that the
    // button checks below act on demo.
    ASSERT_TRUE(window->selectQuest(installed() + "/demo"));
    EXPECT_FALSE(button("rename").isEnabled()) << "an installed quest is never touched";
    EXPECT_FALSE(button("delete").isEnabled());
    // Editing an installed quest first copies its folder, under the same name, into the user's
    // folder; the editor is started in the copy, and one message names the copy.
    button("edit").click();

    const QString copy = user() + "/demo";
    EXPECT_EQ(programs.started, QStringList({"virn-launcher --run-editor in " + copy}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Квест «Ночная дорога» (папка «demo») установлен вместе "
                                       "с программой"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(copy));
    EXPECT_EQ(FileState::of(installed() + "/demo/data.mdb"), before);
    EXPECT_EQ(FileState::of(copy + "/data.mdb").bytes, before.bytes);
    EXPECT_EQ(window->currentQuest()->folder, copy) << "the copy is chosen";
    // The installed row is no longer listed; the copy takes its place with its own place text and
    // now comes first.
    EXPECT_EQ(rows(), QStringList({"Ночная дорога | demo | 3 | мои, из установленных",
                                   "Первая комната | Мой квест | 1 | мои квесты"}))
        << "the installed quest is shown as its copy";
    EXPECT_TRUE(window->findChild<QLabel*>("details")->text().contains(installed() + "/demo"))
        << "with where it came from";

    // The copy is edited in place from now on, in a new window too: no «demo (2)».
    programs.endAll();
    messages.clear();
    // A fresh window must still recognise the existing copy and edit it in place rather than copy
    // demo again.
    open();
    ASSERT_TRUE(window->selectQuest(copy));
    button("edit").click();
    EXPECT_EQ(programs.started.last(), "virn-launcher --run-editor in " + copy);
    EXPECT_TRUE(messages.isEmpty());
    // Exactly two folders remain, so the second edit made no further copy.
    EXPECT_EQ(QDir(user()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"demo", "Мой квест"}));
}

TEST_F(LauncherWindowTest, AQuestIsNotOpenedInASecondEditor)
{
    open();
    // The second click is refused while the first editor is still recorded as running, so only one
    // start appears.
    button("edit").click();
    button("edit").click();
    EXPECT_EQ(programs.started,
              QStringList({"virn-launcher --run-editor in " + user() + "/Мой квест"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Квест «Первая комната» (папка «Мой квест») уже открыт в редакторе. "
                           "Перейдите в его окно: второй редактор того же квеста не открывается.");

    // Neither renamed nor deleted under the editor's feet.
    messages.clear();
    // Both are refused while the editor runs, one message each and in call order, and the quest's
    // file stays in place.
    window->renameCurrent("Другое");
    window->deleteCurrent();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.value(0).contains("Закройте редактор, чтобы переименовать"));
    EXPECT_TRUE(messages.value(1).contains("Закройте редактор, чтобы удалить"));
    EXPECT_TRUE(QFileInfo(user() + "/Мой квест/data.mdb").isFile());

    // Once that editor has ended, another may start; a new quest's editor counts as well.
    programs.endAll();
    messages.clear();
    button("edit").click();
    // newQuest starts an editor itself, so editing the new quest straight afterwards is refused.
    window->newQuest("Новый");
    ASSERT_TRUE(window->selectQuest(user() + "/Новый"));
    button("edit").click();
    // mid(1) skips the start from the first click of this test.
    EXPECT_EQ(programs.started.mid(1),
              QStringList({"virn-launcher --run-editor in " + user() + "/Мой квест",
                           "virn-launcher --run-editor in " + user() + "/Новый"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Квест «Новый» уже открыт в редакторе"));
}

TEST_F(LauncherWindowTest, TheEditorsEntryOpensTheWindowForEditing)
{
    // Edit mode changes the heading and makes edit the default button, so Return in the list
    // starts the editor.
    open(LauncherMode::Edit);
    EXPECT_EQ(window->findChild<QLabel*>("heading")->text(), "&Выберите квест для редактирования:");
    EXPECT_TRUE(button("edit").isDefault());
    EXPECT_FALSE(button("play").isDefault());
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(programs.started,
              QStringList({"virn-launcher --run-editor in " + user() + "/Мой квест"}));
}

TEST_F(LauncherWindowTest, AQuestThatCannotBeReadIsListedButNeitherPlayedNorEdited)
{
    // A FIFO named data.mdb and a text file that is no quest: both are listed, but neither can be
    // read as a quest.
    makeFifo(user() + "/канал/data.mdb");
    writeFile(user() + "/текст/data.mdb", "не квест");
    open();
    for (const QString& name : {QStringLiteral("канал"), QStringLiteral("текст")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(window->selectQuest(user() + "/" + name));
        // The title cell of such a row holds this text in place of a title.
        EXPECT_EQ(list().currentItem()->text(0), "не читается");
        EXPECT_FALSE(button("play").isEnabled());
        EXPECT_FALSE(button("edit").isEnabled());
        messages.clear();
        // Called directly, bypassing the disabled buttons; each call gives a message and starts
        // nothing.
        window->play();
        window->edit();
        EXPECT_EQ(messages.size(), 2);
        // The details label shows the same reason as the first message.
        EXPECT_EQ(window->findChild<QLabel*>("details")->text(), messages.value(0));
    }
    EXPECT_TRUE(programs.started.isEmpty());
}

TEST_F(LauncherWindowTest, ANewQuestIsListedByItsNameWithARoomForTheEditor)
{
    open();
    // The new folder is named exactly as given, is listed with that name as its title, and gets an
    // editor straight away.
    window->newQuest("Новый");
    EXPECT_EQ(programs.started,
              QStringList({"virn-launcher --run-editor in " + user() + "/Новый"}));
    EXPECT_EQ(rows().value(1), "Новый | Новый | 1 | мои квесты") << rows().join('\n').toStdString();
    EXPECT_EQ(window->currentQuest()->folder, user() + "/Новый") << "and chosen";
    EXPECT_TRUE(messages.isEmpty());

    programs.started.clear();
    // Refused names: one that leaves the user folder, the name of an existing quest, and an empty
    // one; each gets one message and nothing else.
    for (const QString& name :
         {QStringLiteral("../вне"), QStringLiteral("Мой квест"), QStringLiteral("")}) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        window->newQuest(name);
        EXPECT_EQ(messages.size(), 1);
    }
    EXPECT_TRUE(programs.started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("user/вне")));
    // The existing quest keeps its title, so the refused duplicate did not overwrite it.
    EXPECT_EQ(readQuestEntry(user() + "/Мой квест", QuestPlace::User).title, "Первая комната");
}

TEST_F(LauncherWindowTest, EnterOnTheListOpensTheChosenQuestWhateverButtonHadFocus)
{
    // Every event goes to the window as the platform delivers it: Tab to a button, a click on
    // a row, then Enter, so that the key reaches whatever the window does with it.
    struct Case
    {
        // Chooses which button is the default and so what Enter should start.
        LauncherMode mode;
        const char* focused; // the button that had the focus before the list
        int row;             // 0: the user's quest, 1: the installed one
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The expected start record up to the folder.
        const char* starts;
    };
    // The focused buttons include newQuest and delete, whose clicks would open a dialog; keypad
    // Enter is covered alongside Return.
    const Case cases[] = {
        {LauncherMode::Play, "edit", 1, Qt::Key_Return, Qt::NoModifier, "virn in "},
        {LauncherMode::Play, "newQuest", 0, Qt::Key_Enter, Qt::KeypadModifier, "virn in "},
        {LauncherMode::Play, "delete", 1, Qt::Key_Return, Qt::NoModifier, "virn in "},
        {LauncherMode::Edit, "play", 0, Qt::Key_Return, Qt::NoModifier,
         "virn-launcher --run-editor in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        // Each case resets the record and ends every program, so no editor guard carries over from
        // the case before.
        programs.started.clear();
        programs.endAll();
        open(c.mode);
        QWindow* shown = window->windowHandle();
        ASSERT_NE(shown, nullptr);
        // Tabs at most 12 times until the named button has focus; the assertion below fails if it
        // never gets there.
        for (int tab = 0; tab < 12 && QApplication::focusWidget() != &button(c.focused); ++tab)
            QTest::keyClick(shown, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), &button(c.focused));

        // The row's centre is mapped from viewport coordinates to window coordinates, because the
        // click is sent to the QWindow.
        const QRect row = list().visualItemRect(list().topLevelItem(c.row));
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier,
                          list().viewport()->mapTo(window.get(), row.center()));
        ASSERT_EQ(QApplication::focusWidget(), &list());
        ASSERT_EQ(list().currentItem(), list().topLevelItem(c.row));
        // Sent to the QWindow rather than to the list, so the key goes through the window's normal
        // focus routing.
        QTest::keyClick(shown, c.key, c.modifiers);

        // Row 1 is the installed quest, played in its own folder; row 0 is the user's quest.
        const QString folder = c.row == 1 ? installed() + "/demo" : user() + "/Мой квест";
        EXPECT_EQ(programs.started, QStringList(c.starts + folder));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        // No modal dialog is left open, such as the delete question or the new-quest name dialog.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no dialog of a button opened";
        // Two rows remain, so Enter never reached delete.
        EXPECT_EQ(rows().size(), 2) << "nothing deleted";
    }
}

TEST_F(LauncherWindowTest, TheListFollowsTheQuestFoldersAsTheyChange)
{
    open();
    // Each wait below wakes on this signal, so the test proceeds as soon as the window has listed
    // again.
    QSignalSpy listed(window.get(), &LauncherWindow::listed);
    // A quest copied in: first its folder, then its file.
    QDir().mkpath(user() + "/Скопирован");
    ASSERT_TRUE(QFile::copy(user() + "/Мой квест/data.mdb", user() + "/Скопирован/data.mdb"));
    // A listing may happen after the folder appears but before its file does, so this loops until
    // the row shows up, stopping only when 10 seconds pass with no listing.
    while (!rows().contains("Первая комната | Скопирован | 1 | мои квесты") && listed.wait(10000)) {
    }
    EXPECT_TRUE(rows().contains("Первая комната | Скопирован | 1 | мои квесты"))
        << rows().join('\n').toStdString();
    EXPECT_EQ(window->currentQuest()->name(), "Мой квест") << "the chosen quest stays chosen";

    // A quest removed by hand goes from the list.
    QDir(user() + "/Мой квест").removeRecursively();
    // Loops until the removed quest's row is gone, leaving two rows.
    while (rows().size() != 2 && listed.wait(10000)) {
    }
    EXPECT_EQ(rows(), QStringList({"Первая комната | Скопирован | 1 | мои квесты",
                                   "Ночная дорога | demo | 3 | установлен"}));
}

TEST_F(LauncherWindowTest, OpenTakesAQuestFolderOrAQuestFileOfAnyName)
{
    // Sources for openPath: a quest folder, a folder with one .mdb of another name, a folder with
    // two, an empty folder, and a file that is no quest.
    makeQuest(path("elsewhere/Чужой"), {"Там"});
    makeQuestFile(path("elsewhere/один/Мой квест с пробелами.mdb"), {"Пробелы"});
    makeQuestFile(path("elsewhere/два/первый.mdb"), {"Первый"});
    makeQuestFile(path("elsewhere/два/второй.mdb"), {"Второй"});
    QDir().mkpath(path("elsewhere/пусто"));
    writeFile(path("elsewhere/письмо.mdb"), "не квест");
    QStringList asked;
    // Every question is recorded and answered with answer 0, which here accepts playing.
    ui::testing::setQuestionHandler([&](const ui::testing::ShownMessage& message) {
        asked << message.text;
        return 0;
    });
    open();

    // Opening a quest folder lists it last with its own place text and chooses it, but plays
    // nothing.
    window->openPath(path("elsewhere/Чужой"));
    EXPECT_EQ(rows().last(), "Там | Чужой | 1 | открыт из папки");
    EXPECT_EQ(window->currentQuest()->folder, path("elsewhere/Чужой"));
    // Opening the same folder again does not add a second row.
    window->openPath(path("elsewhere/Чужой"));
    EXPECT_EQ(rows().size(), 3) << "listed once";
    EXPECT_TRUE(programs.started.isEmpty());

    // A file is played as the command line plays it: by the launcher, which keeps the file's
    // stand-in folder as long as the player runs.
    const QString spaced = path("elsewhere/один/Мой квест с пробелами.mdb");
    // A file of another name is played through virn-launcher with the file's path, in the file's
    // folder.
    window->openPath(spaced);
    // A folder holding a single .mdb asks once; the accepting answer plays that file, so the two
    // starts are identical.
    window->openPath(path("elsewhere/один"));
    EXPECT_EQ(programs.started,
              QStringList(2, "virn-launcher " + spaced + " in " + path("elsewhere/один")));
    ASSERT_EQ(asked.size(), 1) << "the folder offers its one quest file";
    EXPECT_TRUE(asked[0].contains("«Мой квест с пробелами.mdb». Играть в него?"));
    EXPECT_TRUE(messages.isEmpty());

    struct Case
    {
        const char* path;
        const char* says;
    };
    // None of these plays or lists anything; each gives exactly one message containing its text.
    const Case cases[] = {
        {"elsewhere/два", "«второй.mdb», «первый.mdb». Выберите один из них."},
        {"elsewhere/пусто", "нет файла квеста: ни data.mdb, ни другого файла .mdb"},
        {"elsewhere/письмо.mdb", "не читается как квест"},
        {"elsewhere/нет такого.mdb", "не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        messages.clear();
        window->openPath(path(c.path));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.says))) << messages[0].toStdString();
    }
    EXPECT_EQ(programs.started.size(), 2);
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(LauncherWindowTest, TheUsersQuestIsRenamedFromF2AndTheContextMenu)
{
    open();
    QString asked;
    // The rename dialog's exec blocks keyClick, so a zero-delay timer answers it from inside the
    // dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = dialog->labelText() + " [" + dialog->textValue() + "]";
        // The blanks around the name are dropped: the folder becomes "Переименован".
        dialog->setTextValue(" Переименован ");
        dialog->accept();
    });
    QTest::keyClick(&list(), Qt::Key_F2);
    EXPECT_EQ(asked, "Новое название папки квеста «Первая комната» (папка «Мой квест»): "
                     "[Мой квест]");
    EXPECT_FALSE(QFileInfo::exists(user() + "/Мой квест"));
    EXPECT_EQ(readQuestEntry(user() + "/Переименован", QuestPlace::User).title, "Первая комната");
    EXPECT_EQ(window->currentQuest()->name(), "Переименован") << "still chosen";

    // A name that a new quest could not have is refused with the same reason, nothing changed.
    makeQuest(user() + "/Занято", {"Другой"});
    window->refresh();
    ASSERT_TRUE(window->selectQuest(user() + "/Переименован"));
    // Each refusal must read exactly as checkNewQuestName words it for that name; QString() is the
    // empty name.
    for (const QString& name : {QStringLiteral("Занято"), QStringLiteral("../вне"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        window->renameCurrent(name);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], checkNewQuestName(user(), name));
    }
    EXPECT_TRUE(QFileInfo(user() + "/Переименован/data.mdb").isFile());

    // The context menu holds the same commands, with their keys; an installed quest's rename
    // and delete are disabled there too.
    ASSERT_TRUE(window->selectQuest(installed() + "/demo"));
    QStringList commands;
    // The menu's exec also blocks, so it is read and closed from a zero-delay timer.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                commands << action->text() + (action->isEnabled() ? "" : " (нет)") + " " +
                                action->shortcut().toString();
        }
        menu->close();
    });
    const QPoint at = list().visualItemRect(list().currentItem()).center();
    // A synthesised mouse context-menu event at the current row's centre, with the global position
    // taken from the viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
    QApplication::sendEvent(list().viewport(), &event);
    EXPECT_EQ(commands, QStringList({"Играть ", "Редактировать ", "Переименовать… (нет) F2",
                                     "Удалить (нет) Del"}));
    // Neither a direct rename nor the Delete key touches the installed quest.
    window->renameCurrent("Нельзя");
    QTest::keyClick(&list(), Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo(installed() + "/demo/data.mdb").isFile());
}

TEST_F(LauncherWindowTest, DeleteAsksNamingTheQuestAndMovesItToTheTrash)
{
    // The desktop's trash, in a home of the test's own.
    QDir().mkpath(path("home/.local/share"));
    // Saved here and restored after deleting; the trash is placed under XDG_DATA_HOME, in
    // Trash/files as the freedesktop trash layout puts it.
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home/.local/share")));
    makeQuest(user() + "/Второй", {"Вторая комната"});
    // The answers are given as Удалить/Отмена, so 1 cancels and 0 deletes.
    int answer = 1;
    QStringList asked;
    ui::testing::setQuestionHandler([&](const ui::testing::ShownMessage& message) {
        asked << message.text + " " + message.answers.join('/');
        return answer;
    });
    open();
    ASSERT_TRUE(window->selectQuest(user() + "/Мой квест"));
    QTest::keyClick(&list(), Qt::Key_Delete);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Удалить квест «Первая комната» (папка «Мой квест»)?\n\nЕго папка будет "
                        "перемещена в корзину, откуда её можно вернуть. Удалить/Отмена");
    EXPECT_TRUE(QFileInfo(user() + "/Мой квест/data.mdb").isFile()) << "cancelled";

    answer = 0;
    button("delete").click();
    // Restores the environment straight after the deletion, before any check can stop the test.
    savedHome.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedHome);
    EXPECT_FALSE(QFileInfo::exists(user() + "/Мой квест"));
    EXPECT_TRUE(QFileInfo(path("home/.local/share/Trash/files/Мой квест/data.mdb")).isFile());
    // After the deletion the neighbouring row, demo, is chosen.
    EXPECT_EQ(window->currentQuest()->name(), "demo") << "the next one is chosen";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LauncherWindowTest, F1ShowsTheHelpAndTheAboutWindowNamesTheProgram)
{
    open();
    // F1 on the list shows the help as a message that ends with the user's quest folder.
    QTest::keyClick(&list(), Qt::Key_F1);
    ASSERT_EQ(messages.size(), 1);
    for (const char* says : {"F2", "Delete", "корзину", "Открыть…"})
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(says))) << says;
    EXPECT_TRUE(messages[0].endsWith(user()));
    button("help").click();
    EXPECT_EQ(messages.size(), 2);

    QStringList shown;
    // The handler receives the about window in place of running it modally; it collects the title
    // and then the label texts in findChildren order.
    ui::testing::setModalHandler([&](QWidget& about) {
        shown << about.windowTitle();
        for (const QLabel* label : about.findChildren<QLabel*>())
            shown << label->text();
        auto* ok = about.findChild<QPushButton*>("ok");
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isDefault());
        ok->click();
        EXPECT_FALSE(about.isVisible());
    });
    button("about").click();
    // The first three entries are the window title, the program name label and the version label.
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[0], "О программе «Квесты Virn»");
    EXPECT_EQ(shown[1], "Квесты Virn");
    EXPECT_TRUE(shown[2].startsWith("Версия 1.")) << shown[2].toStdString();
}

TEST_F(LauncherWindowTest, AnEmptyListSaysHowToBegin)
{
    // With both quest folders gone the list is empty, play and edit are disabled, and the details
    // explain how to start.
    QDir(user()).removeRecursively();
    QDir(installed()).removeRecursively();
    open();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(button("play").isEnabled());
    EXPECT_FALSE(button("edit").isEnabled());
    EXPECT_TRUE(window->findChild<QLabel*>("details")->text().startsWith("Квестов пока нет"));
    window->play(); // nothing to play, rename or delete: nothing happens
    window->renameCurrent("Новое");
    window->deleteCurrent();
    EXPECT_TRUE(programs.started.isEmpty());
}

} // namespace
