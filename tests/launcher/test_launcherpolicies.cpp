// The launcher's rules without a window, on real folders: which quests are listed and how they
// are named, where a quest is edited (in place, or in the user's copy), and what opening a path
// comes to.
#include "editplace.h"
#include "openpath.h"
#include "questlisting.h"

#include "launchertesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace virn::launcher;
using namespace virn::testing;

namespace {

// The same quests as the window fixture, but the user root is "user" and the installed root is
// "installed".
class LauncherPoliciesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        makeQuest(installed() + "/demo", {"Ночная дорога"});
        makeReadOnly(installed() + "/demo/data.mdb", false);
        makeReadOnly(installed() + "/demo", true);
        makeQuest(user() + "/Мой квест", {"Первая комната"});
    }
    QString path(const QString& relative) const { return QDir(temp.path()).filePath(relative); }
    QString user() const { return path("user"); }
    QString installed() const { return path("installed"); }

    QTemporaryDir temp;
};

// listedQuests takes the user root, the installed root and the opened folders. User quests come
// first, then installed ones, then opened folders not yet listed. The repeated opened folder and
// the opened user quest appear only once.
TEST_F(LauncherPoliciesTest, TheLibraryThenTheOpenedFoldersEachOnce)
{
    makeQuest(path("elsewhere/Чужой"), {"Там"});
    const std::vector<QuestEntry> quests =
        listedQuests(user(), installed(),
                     {path("elsewhere/Чужой"), user() + "/Мой квест", path("elsewhere/Чужой")});
    QStringList shown;
    for (const QuestEntry& quest : quests)
        shown << shownTitle(quest) + " | " + shownPlace(quest, installed());
    EXPECT_EQ(shown, QStringList({"Первая комната | мои квесты", "Ночная дорога | установлен",
                                  "Там | открыт из папки"}));
    // The path is compared in cleaned form, so the ".." spelling still matches; the parent folder
    // of a quest does not.
    EXPECT_TRUE(isListed(quests, path("elsewhere/../elsewhere/Чужой")));
    EXPECT_FALSE(isListed(quests, path("elsewhere")));
    // The installed root is given as a folder that does not exist, so it is left out. Every listed
    // quest's own folder, including the installed demo, is still watched.
    EXPECT_EQ(watchedFolders(quests, user(), path("нет такой")),
              QStringList(
                  {user(), user() + "/Мой квест", installed() + "/demo", path("elsewhere/Чужой")}))
        << "the roots that exist and every quest's folder";
}

// Each folder tests one naming case: a data.mdb that is not a database, a quest with no rooms, a
// blank first title, and a title equal to the folder name, which is named once without the folder.
TEST_F(LauncherPoliciesTest, ARowAndAMessageNameTheQuestByWhatItHolds)
{
    writeFile(path("q/текст/data.mdb"), "не квест");
    makeQuest(path("q/пустой"), {});
    makeQuest(path("q/безымянный"), {"  "});
    makeQuest(path("q/Имя"), {"Имя"});
    struct Case
    {
        const char* folder;
        const char* title;
        bool titled;
        const char* named;
    };
    const Case cases[] = {
        {"user/Мой квест", "Первая комната", true, "«Первая комната» (папка «Мой квест»)"},
        {"q/текст", "не читается", false, "«текст»"},
        {"q/пустой", "(нет комнат)", false, "«пустой»"},
        {"q/безымянный", "(без названия)", false, "«безымянный»"},
        {"q/Имя", "Имя", true, "«Имя»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QuestEntry quest = readQuestEntry(path(c.folder), QuestPlace::User);
        EXPECT_EQ(shownTitle(quest), QString::fromUtf8(c.title));
        EXPECT_EQ(hasTitle(quest), c.titled);
        EXPECT_EQ(namedInText(quest), QString::fromUtf8(c.named));
    }
    // The shown place of a user quest depends on origin: inside the installed root it reads "мои,
    // из установленных", anywhere else "мои, копия".
    QuestEntry copy = readQuestEntry(user() + "/Мой квест", QuestPlace::User);
    copy.origin = installed() + "/demo";
    EXPECT_EQ(shownPlace(copy, installed()), "мои, из установленных");
    copy.origin = path("elsewhere/Чужой");
    EXPECT_EQ(shownPlace(copy, installed()), "мои, копия");
}

// The user's own quest is edited where it lies, with no copy and no notice. The read-only
// installed quest is copied into the user root under its folder name.
TEST_F(LauncherPoliciesTest, AQuestIsEditedInPlaceOrInTheUsersOneCopy)
{
    const EditPlace own = chooseEditPlace(readQuestEntry(user() + "/Мой квест", QuestPlace::User),
                                          user(), installed());
    EXPECT_EQ(own.folder, user() + "/Мой квест");
    EXPECT_TRUE(own.notice.isEmpty());
    EXPECT_FALSE(own.copied);

    const QuestEntry demo = readQuestEntry(installed() + "/demo", QuestPlace::Installed);
    EXPECT_FALSE(editableInPlace(demo));
    const EditPlace first = chooseEditPlace(demo, user(), installed());
    EXPECT_EQ(first.folder, user() + "/demo");
    EXPECT_TRUE(first.copied);
    EXPECT_TRUE(
        first.notice.startsWith("Квест «Ночная дорога» (папка «demo») установлен вместе с "
                                "программой, менять его нельзя. Редактор откроет его копию"))
        << first.notice.toStdString();
    EXPECT_EQ(readQuestEntry(first.folder, QuestPlace::User).title, "Ночная дорога");

    // A second request finds the existing copy instead of making another, so copied is false and
    // the notice speaks of "your copy". The user root then holds only the two folders.
    const EditPlace again = chooseEditPlace(demo, user(), installed());
    EXPECT_EQ(again.folder, first.folder) << "one copy, found again";
    EXPECT_FALSE(again.copied);
    EXPECT_TRUE(again.notice.contains("Редактор откроет вашу копию"));
    EXPECT_EQ(QDir(user()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"demo", "Мой квест"}));
}

// A folder with data.mdb is listed, and a path to a .mdb file is played even if it does not exist.
// A folder with exactly one other .mdb file offers that file, and a folder with several or none is
// refused with the reason.
TEST_F(LauncherPoliciesTest, OpeningAPathListsAFolderPlaysAFileOrSaysWhyNot)
{
    makeQuest(path("e/папка квеста"), {"Там"});
    makeQuestFile(path("e/один/Мой квест.mdb"), {"Один"});
    makeQuestFile(path("e/два/а.mdb"), {"А"});
    makeQuestFile(path("e/два/б.mdb"), {"Б"});
    QDir().mkpath(path("e/пусто"));
    struct Case
    {
        const char* path;
        OpenChoice::Kind kind;
        const char* chosen;
        const char* says;
    };
    const Case cases[] = {
        {"e/папка квеста", OpenChoice::Kind::ListFolder, "e/папка квеста", ""},
        {"e/один/Мой квест.mdb", OpenChoice::Kind::PlayFile, "e/один/Мой квест.mdb", ""},
        {"e/нет такого.mdb", OpenChoice::Kind::PlayFile, "e/нет такого.mdb", ""},
        {"e/один", OpenChoice::Kind::OfferFile, "e/один/Мой квест.mdb",
         "есть файл квеста «Мой квест.mdb». Играть в него?"},
        {"e/два", OpenChoice::Kind::Refuse, "e/два", "«а.mdb», «б.mdb». Выберите один из них."},
        {"e/пусто", OpenChoice::Kind::Refuse, "e/пусто", "ни data.mdb, ни другого файла .mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenChoice choice = chooseOpen(path(c.path));
        EXPECT_EQ(choice.kind, c.kind);
        // For an offer, the chosen path is the file inside the folder; in every other case it is
        // the path given.
        EXPECT_EQ(choice.path, path(c.chosen));
        EXPECT_TRUE(choice.text.contains(QString::fromUtf8(c.says))) << choice.text.toStdString();
    }
}

} // namespace
