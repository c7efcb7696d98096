// The launcher's window on Qt's offscreen platform, over real quest folders: what it lists,
// and what playing, editing, a new quest and a folder elsewhere start.
#include "launcherwindow.h"
#include "programs.h"

#include "launchertesting.h"
#include "windowkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace virn::launcher;
using namespace virn::testing;
namespace ui = virn::ui;

namespace {

class RecordingPrograms : public Programs
{
public:
    void start(const QString& program, const QString& folder) override
    {
        started << program + " in " + folder;
    }
    QStringList started;
};

class LauncherWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        makeQuest(installed() + "/demo", {"Ночная дорога", "Крыльцо", "Дом"});
        makeReadOnly(installed() + "/demo/data.mdb", false);
        makeReadOnly(installed() + "/demo", true);
        makeQuest(user() + "/Мой квест", {"Первая комната"});
        ui::testing::setMessageHandler(
            [this](const ui::testing::ShownMessage& message) { messages << message.text; });
    }
    void TearDown() override { ui::testing::reset(); }

    QString path(const QString& relative) const { return QDir(temp.path()).filePath(relative); }
    QString user() const { return path("user/quests"); }
    QString installed() const { return path("installed/quests"); }

    LauncherWindow& open()
    {
        window = std::make_unique<LauncherWindow>(programs, user(), installed());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    QTreeWidget& list() const { return *window->findChild<QTreeWidget*>("quests"); }
    QPushButton& button(const char* name) const
    {
        return *window->findChild<QPushButton*>(QLatin1String(name));
    }
    QStringList rows() const
    {
        QStringList result;
        for (int i = 0; i < list().topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list().topLevelItem(i);
            result << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(
                " | ");
        }
        return result;
    }

    QTemporaryDir temp;
    RecordingPrograms programs;
    std::unique_ptr<LauncherWindow> window;
    QStringList messages;
};

TEST_F(LauncherWindowTest, ListsTheUsersAndTheInstalledQuests)
{
    LauncherWindow& w = open();
    EXPECT_EQ(w.windowTitle(), "Квесты Virn");
    EXPECT_EQ(rows(), QStringList({"Мой квест | Первая комната | 1 | мои квесты",
                                   "demo | Ночная дорога | 3 | установлен"}));
    ASSERT_NE(w.currentQuest(), nullptr);
    EXPECT_EQ(w.currentQuest()->name(), "Мой квест") << "the first is chosen";
    EXPECT_EQ(QApplication::focusWidget(), &list());
    EXPECT_EQ(list().accessibleName(), "Квесты");
    EXPECT_EQ(w.findChild<QLabel*>("details")->text(), "Папка: " + user() + "/Мой квест");
    for (const char* name : {"play", "edit", "newQuest", "openFolder", "close"})
        EXPECT_TRUE(button(name).isEnabled()) << name;
}

TEST_F(LauncherWindowTest, PlayStartsThePlayerInTheQuestsFolder)
{
    open();
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(window->currentQuest()->name(), "demo");
    QTest::keyClick(&list(), Qt::Key_Return);
    button("play").click();
    EXPECT_EQ(programs.started,
              QStringList({"virn in " + installed() + "/demo", "virn in " + installed() + "/demo"}))
        << "Enter in the list and the button alike; an installed quest is played in place";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LauncherWindowTest, EditingTheUsersQuestStartsTheEditorInPlace)
{
    open();
    button("edit").click();
    EXPECT_EQ(programs.started, QStringList({"Virnedit in " + user() + "/Мой квест"}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LauncherWindowTest, EditingAnInstalledQuestEditsACopyAndSaysSo)
{
    const FileState before = FileState::of(installed() + "/demo/data.mdb");
    open();
    ASSERT_TRUE(window->selectQuest(installed() + "/demo"));
    button("edit").click();

    const QString copy = user() + "/demo";
    EXPECT_EQ(programs.started, QStringList({"Virnedit in " + copy}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Квест «demo» установлен вместе с программой"));
    EXPECT_TRUE(messages[0].contains(copy));
    EXPECT_EQ(FileState::of(installed() + "/demo/data.mdb"), before);
    EXPECT_EQ(FileState::of(copy + "/data.mdb").bytes, before.bytes);
    EXPECT_EQ(window->currentQuest()->folder, copy) << "the copy is chosen";
    EXPECT_EQ(rows(), QStringList({"demo | Ночная дорога | 3 | мои квесты",
                                   "Мой квест | Первая комната | 1 | мои квесты",
                                   "demo | Ночная дорога | 3 | установлен"}));
}

TEST_F(LauncherWindowTest, AQuestThatCannotBeReadIsListedButNeitherPlayedNorEdited)
{
    makeFifo(user() + "/канал/data.mdb");
    writeFile(user() + "/текст/data.mdb", "не квест");
    open();
    for (const QString& name : {QStringLiteral("канал"), QStringLiteral("текст")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(window->selectQuest(user() + "/" + name));
        EXPECT_EQ(list().currentItem()->text(1), "не читается");
        EXPECT_FALSE(button("play").isEnabled());
        EXPECT_FALSE(button("edit").isEnabled());
        messages.clear();
        window->play();
        window->edit();
        EXPECT_EQ(messages.size(), 2);
        EXPECT_EQ(window->findChild<QLabel*>("details")->text(), messages.value(0));
    }
    EXPECT_TRUE(programs.started.isEmpty());
}

TEST_F(LauncherWindowTest, ANewQuestGetsItsFolderAndTheEditor)
{
    open();
    window->newQuest("Новый");
    EXPECT_EQ(programs.started, QStringList({"Virnedit in " + user() + "/Новый"}));
    EXPECT_TRUE(QFileInfo(user() + "/Новый").isDir());

    programs.started.clear();
    for (const QString& name :
         {QStringLiteral("../вне"), QStringLiteral("Мой квест"), QStringLiteral("")}) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        window->newQuest(name);
        EXPECT_EQ(messages.size(), 1);
    }
    EXPECT_TRUE(programs.started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("user/вне")));
    EXPECT_EQ(readQuest(user() + "/Мой квест", QuestPlace::User).title, "Первая комната");
}

TEST_F(LauncherWindowTest, TheNewQuestButtonAsksForTheNameInAModalDialog)
{
    open();
    // The dialog runs its own event loop; it is answered from inside that loop.
    QString asked;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = dialog->labelText();
        dialog->setTextValue("  Из окна  ");
        dialog->accept();
    });
    button("newQuest").click();
    EXPECT_TRUE(asked.startsWith("Название квеста"));
    EXPECT_EQ(programs.started, QStringList({"Virnedit in " + user() + "/Из окна"}))
        << "blanks around the name dropped";

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    button("newQuest").click();
    EXPECT_EQ(programs.started.size(), 1) << "cancelled: nothing made";
}

TEST_F(LauncherWindowTest, AFolderElsewhereIsListedAndChosen)
{
    makeQuest(path("elsewhere/Чужой"), {"Там"});
    QDir().mkpath(path("elsewhere/пусто"));
    open();
    window->openFolder(path("elsewhere/Чужой"));
    EXPECT_EQ(rows().last(), "Чужой | Там | 1 | открыт из папки");
    EXPECT_EQ(window->currentQuest()->folder, path("elsewhere/Чужой"));
    window->openFolder(path("elsewhere/Чужой"));
    EXPECT_EQ(rows().size(), 3) << "listed once";
    EXPECT_TRUE(messages.isEmpty());

    window->openFolder(path("elsewhere/пусто"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("нет файла квеста data.mdb"));
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(LauncherWindowTest, AnEmptyListSaysHowToBegin)
{
    QDir(user()).removeRecursively();
    QDir(installed()).removeRecursively();
    open();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(button("play").isEnabled());
    EXPECT_FALSE(button("edit").isEnabled());
    EXPECT_TRUE(window->findChild<QLabel*>("details")->text().startsWith("Квестов пока нет"));
    window->play(); // should do nothing
    EXPECT_TRUE(programs.started.isEmpty());
}

} // namespace
