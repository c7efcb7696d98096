// The launcher's quest folders on real folders and files: listing, the first start, copies for
// editing, new quest names and the folder in which a file from the command line is played.
#include "questlibrary.h"

#include "questfolder.h"

#include "launchertesting.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

using namespace virn::launcher;
using namespace virn::testing;

namespace {

// Fixture: each test works in its own QTemporaryDir, which is deleted with its contents when the
// fixture goes, so folders made by one test never reach another.
class QuestLibraryTest : public ::testing::Test
{
protected:
    // Names a path inside the temporary directory; `relative` may hold subfolders such as
    // "quests/Альфа", and nothing is created, only named.
    QString path(const QString& relative) const { return QDir(temp.path()).filePath(relative); }

    QTemporaryDir temp;
};

// The parts of a QuestEntry that the listing test compares, so a failure prints names, titles and
// room counts in place of whole entries.
struct Listed
{
    QString name;
    bool readable;
    QString title;
    int roomCount;
};

// Projects each entry in the order given, so comparing the result also checks the order of the
// listing.
std::vector<Listed> listed(const std::vector<QuestEntry>& quests)
{
    std::vector<Listed> result;
    result.reserve(quests.size());
    for (const QuestEntry& quest : quests)
        result.push_back({quest.name(), quest.readable, quest.title, quest.roomCount});
    return result;
}

// Lets gtest print a Listed in failure messages; it is found by argument-dependent lookup because
// it sits in the same namespace as Listed.
void PrintTo(const Listed& l, std::ostream* os)
{
    *os << l.name.toStdString() << (l.readable ? " readable " : " unreadable ")
        << l.title.toStdString() << " " << l.roomCount;
}

// Compares all four fields; EXPECT_EQ on vectors of Listed needs it.
bool operator==(const Listed& a, const Listed& b)
{
    return a.name == b.name && a.readable == b.readable && a.title == b.title &&
           a.roomCount == b.roomCount;
}

// One folder per kind of content under a single root, listed once, so both the filtering and the
// order are checked together.
TEST_F(QuestLibraryTest, ListsEveryFolderWithAQuestFileByName)
{
    const QString root = path("quests");
    // The first letters differ in case (б lower, А upper), so the expected order also shows
    // whether sorting ignores case.
    makeQuest(path("quests/бета"), {"Десятый", "Второй зал"});
    makeQuest(path("quests/Альфа"), {"Начало", "Конец", "Эпилог"});
    // A quest with no rooms is still expected to be readable, with an empty title and 0 rooms.
    makeQuest(path("quests/Пустой"), {});
    QDir().mkpath(path("quests/старый"));
    // A legacy Jet4 database under the quest file's name is expected to be read like any other
    // quest: title "Начало", 5 rooms.
    QFile::copy(fixtureDir() + "/legacy/legacy-jet4.mdb", path("quests/старый/data.mdb"));
    // Plain text under the quest file's name: the folder is listed, but as unreadable.
    writeFile(path("quests/текст/data.mdb"), "это не квест\n");
    // A FIFO in place of the file: listed as unreadable, with the problem "не обычный файл".
    makeFifo(path("quests/канал/data.mdb"));
    // A folder without a quest file, and a plain file at the root just below, are both expected to
    // be left out of the listing.
    QDir().mkpath(path("quests/без файла"));
    writeFile(path("quests/лишний файл"), "не папка");

    const std::vector<QuestEntry> quests = listQuests(root, QuestPlace::Installed);
    // The order ignores case. By code point alone the uppercase П (U+041F) would sort before the
    // lowercase б (U+0431), so "Пустой" would come right after "Альфа".
    const std::vector<Listed> expected = {
        {"Альфа", true, "Начало", 3}, {"бета", true, "Десятый", 2},  {"канал", false, "", 0},
        {"Пустой", true, "", 0},      {"старый", true, "Начало", 5}, {"текст", false, "", 0},
    };
    EXPECT_EQ(listed(quests), expected) << "by name, case ignored";
    for (const QuestEntry& quest : quests) {
        SCOPED_TRACE(quest.name().toStdString());
        EXPECT_EQ(quest.place, QuestPlace::Installed);
        EXPECT_TRUE(QDir::isAbsolutePath(quest.folder));
        // An entry is readable exactly when it carries no problem text.
        EXPECT_EQ(quest.readable, quest.problem.isEmpty());
    }
    // By the expected order, index 2 is "канал" (the FIFO) and index 5 is "текст" (the plain
    // text).
    EXPECT_TRUE(quests[2].problem.contains("не обычный файл")) << quests[2].problem.toStdString();
    EXPECT_TRUE(quests[5].problem.contains("не читается как квест"));
    // A root that does not exist gives an empty list and no exception.
    EXPECT_TRUE(listQuests(path("нет такой"), QuestPlace::User).empty());
}

// readSummary on single files: one good quest, then one case for each way a path can fail to be a
// quest.
TEST_F(QuestLibraryTest, ReadSummaryTellsWhyAFileIsNoQuest)
{
    makeQuestFile(path("ok.quest"), {"Первая", "Вторая"});
    // A text file longer than a hundred bytes and an empty file are both expected to be refused
    // with the same message.
    writeFile(path("text.txt"),
              "просто текст, длиннее ста байт ....................................."
              ".............................................................");
    writeFile(path("empty"), "");
    {
        // A real SQLite database without the quest's table. The inner scope closes it before
        // readSummary opens it.
        SQLite::Database other(QFile::encodeName(path("other.db")).toStdString(),
                               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE notes (a TEXT)");
    }
    makeFifo(path("fifo"));
    QDir().mkpath(path("folder"));

    const QuestSummary ok = readSummary(path("ok.quest"));
    EXPECT_EQ(ok.title, "Первая");
    EXPECT_EQ(ok.roomCount, 2);

    struct Case
    {
        const char* name;
        const char* says;
    };
    // Each case pairs a file name with a fragment of the Russian message expected for it.
    // "missing" is never created.
    const Case cases[] = {
        {"text.txt", "не читается как квест"}, {"empty", "не читается как квест"},
        {"other.db", "не читается как квест"}, {"fifo", "не обычный файл"},
        {"folder", "не обычный файл"},         {"missing", "не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot taken before and compared after shows that reading neither made, changed
        // nor removed the path; "missing" must stay absent.
        const FileState before = FileState::of(path(c.name));
        try {
            readSummary(path(c.name));
            // Reached only if readSummary returned instead of throwing.
            ADD_FAILURE() << "read as a quest";
        } catch (const LauncherError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says)))
                << error.message().toStdString();
            // The message must also name the file, so the user sees which path was refused.
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.name)));
        }
        EXPECT_EQ(FileState::of(path(c.name)), before) << "left as it was";
    }
}

// First start: an installed demo behind read-only folders, and a user root that does not exist
// yet.
TEST_F(QuestLibraryTest, FirstStartCopiesTheInstalledDemoOnce)
{
    const QString installed = path("usr/share/virn/quests");
    makeQuest(installed + "/demo", {"Ночная дорога"});
    // The installed file and its folders are locked with makeReadOnly, so the copy must come out
    // writable although its source is not.
    makeReadOnly(installed + "/demo/data.mdb", false);
    makeReadOnly(installed + "/demo", true);
    makeReadOnly(installed, true);
    // Kept both to compare the copy's bytes and to show that the installed file stays as it was.
    const FileState demo = FileState::of(installed + "/demo/data.mdb");
    const QString user = path("home/.local/share/virn/quests");

    // None of the user path exists yet, so prepareUserRoot has to make the folders on the way as
    // well.
    prepareUserRoot(user, installed);
    const QString copy = user + "/demo/data.mdb";
    EXPECT_EQ(FileState::of(copy).bytes, demo.bytes);
    // The owner's write bit is set on the copy, so the editor can save into it.
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFile::WriteOwner) << "the user may edit it";
    EXPECT_EQ(FileState::of(installed + "/demo/data.mdb"), demo);
    EXPECT_EQ(listed(listQuests(user, QuestPlace::User)),
              std::vector<Listed>({{"demo", true, "Ночная дорога", 1}}));

    // A user who removed the demo does not get it back.
    QDir(user + "/demo").removeRecursively();
    // Called again on a root that already exists, it is expected not to bring back the demo the
    // user deleted.
    prepareUserRoot(user, installed);
    EXPECT_FALSE(QFileInfo::exists(copy));

    // Without an installed demo the folder is made empty.
    prepareUserRoot(path("other/quests"), path("nowhere"));
    EXPECT_TRUE(QFileInfo(path("other/quests")).isDir());
    EXPECT_TRUE(QDir(path("other/quests")).isEmpty());
}

// A FIFO at the installed demo's file place must neither be copied nor raise an error; the user
// root stays empty.
TEST_F(QuestLibraryTest, AnInstalledDemoThatIsNoFileIsNotCopied)
{
    const QString installed = path("installed");
    makeFifo(installed + "/demo/data.mdb");
    const QString user = path("user/quests");
    EXPECT_NO_THROW(prepareUserRoot(user, installed)) << "no regular file: no demo to copy";
    EXPECT_TRUE(QDir(user).isEmpty());
}

// The user root already holds a "demo", so copies of the installed "demo" must take new names and
// overwrite nothing.
TEST_F(QuestLibraryTest, CopiesForEditingGetFreeNamesAndLeaveTheOriginal)
{
    const QString installed = path("installed");
    makeQuest(installed + "/demo", {"Ночная дорога", "Крыльцо"});
    makeReadOnly(installed + "/demo/data.mdb", false);
    makeReadOnly(installed + "/demo", true);
    // readQuestEntry reads a single folder into an entry, as the listing would show it.
    const QuestEntry original = readQuestEntry(installed + "/demo", QuestPlace::Installed);
    const FileState before = FileState::of(original.filePath());
    const QString user = path("user");
    // With "demo" taken, the first copy becomes "demo (2)". The second finds "demo (2)" taken as
    // well and becomes "demo (3)".
    makeQuest(user + "/demo", {"Своё"});

    const QString first = copyToUserRoot(original, user);
    const QString second = copyToUserRoot(original, user);
    EXPECT_EQ(QFileInfo(first).fileName(), "demo (2)");
    EXPECT_EQ(QFileInfo(second).fileName(), "demo (3)");
    for (const QString& folder : {first, second}) {
        const QuestEntry copy = readQuestEntry(folder, QuestPlace::User);
        EXPECT_EQ(copy.title, "Ночная дорога");
        EXPECT_EQ(copy.roomCount, 2);
        // Each copy is writable for its owner, though the installed file is not.
        EXPECT_TRUE(QFileInfo(copy.filePath()).permissions() & QFile::WriteOwner);
    }
    // The user's own "demo" still holds its own title.
    EXPECT_EQ(readQuestEntry(user + "/demo", QuestPlace::User).title, "Своё") << "not overwritten";
    EXPECT_EQ(FileState::of(original.filePath()), before);
}

// One row of listLibrary, cut down to what identifies it. The defaulted == (C++20) lets EXPECT_EQ
// compare whole vectors.
struct LibraryRow
{
    QString name;
    QuestPlace place;
    QString origin;
    bool operator==(const LibraryRow&) const = default;
};

// Prints the place as its number and the origin in guillemets, so an empty origin shows as «».
void PrintTo(const LibraryRow& row, std::ostream* os)
{
    *os << row.name.toStdString() << " place " << static_cast<int>(row.place) << " from «"
        << row.origin.toStdString() << "»";
}

// Keeps listLibrary's order, so the comparisons check the order too.
std::vector<LibraryRow> library(const QString& user, const QString& installed)
{
    std::vector<LibraryRow> rows;
    for (const QuestEntry& quest : listLibrary(user, installed))
        rows.push_back({quest.name(), quest.place, quest.origin});
    return rows;
}

// Each quest once: a copy of an installed quest stands for it, whether its marker says so or it
// is the same-named folder that an earlier version copied (the first start's demo).
TEST_F(QuestLibraryTest, TheLibraryListsEachQuestOnceWithItsOrigin)
{
    const QString installed = path("installed");
    const QString user = path("user");
    makeQuest(installed + "/demo", {"Ночная дорога"});
    makeQuest(installed + "/второй", {"Второй"});
    makeQuest(installed + "/третий", {"Третий"});
    makeReadOnly(installed + "/demo", true);
    // A same-named user folder with no marker, edited since. The library is expected to take it as
    // the copy of the installed demo and to write its marker (checked below).
    makeQuest(user + "/demo", {"Моя дорога"}); // an earlier version's copy, changed since
    // No "второй" exists in the user root yet, so the copy keeps the installed name (asserted
    // next).
    const QString copy =
        copyToUserRoot(readQuestEntry(installed + "/второй", QuestPlace::Installed), user);
    ASSERT_EQ(QFileInfo(copy).fileName(), "второй");
    // After the rename the folder's name no longer matches the installed one. Only its origin
    // still links it, and the installed "второй" must stay hidden.
    const QString renamed = renameQuest(readQuestEntry(copy, QuestPlace::User), "Переименованный");
    makeQuest(user + "/свой", {"Свой"});
    makeQuest(user + "/чужая копия", {"Чужой"});
    // The marker file holds an origin path followed by a newline. Here it points outside the
    // installed root, so the installed "третий" is not covered and stays listed.
    writeFile(user + "/чужая копия/" + kOriginFile, (path("elsewhere/третий") + "\n").toUtf8());

    // User quests come first, sorted by name, then the installed quests that no copy stands for.
    // Origin is empty for the user's own quests and for installed rows.
    const std::vector<LibraryRow> expected = {
        {"demo", QuestPlace::User, installed + "/demo"},
        {"Переименованный", QuestPlace::User, installed + "/второй"},
        {"свой", QuestPlace::User, ""},
        {"чужая копия", QuestPlace::User, path("elsewhere/третий")},
        {"третий", QuestPlace::Installed, ""},
    };
    EXPECT_EQ(library(user, installed), expected);
    EXPECT_TRUE(QFileInfo(user + "/demo/" + kOriginFile).isFile())
        << "the earlier copy got its marker, so that it stays a copy when renamed";
    EXPECT_EQ(readQuestEntry(user + "/demo", QuestPlace::User).title, "Моя дорога") << "unchanged";
    // A copy is found by its origin even after a rename.
    EXPECT_EQ(findUserCopy(installed + "/второй", user, installed), renamed);
    // An empty string means no user copy.
    EXPECT_EQ(findUserCopy(installed + "/третий", user, installed), "");
    EXPECT_EQ(findUserCopy(path("elsewhere/третий"), user, installed), user + "/чужая копия")
        << "a copy of a quest elsewhere is found by its marker too";

    // A quest of the user's own under an installed quest's name stays the user's own: a new one
    // and a renamed one that an earlier version made.
    createQuest(path("own"), "demo");
    // "старый" is renamed to an installed name below without any marker. Together with the "demo"
    // created just above, it must stay the user's own.
    makeQuest(path("own/старый"), {"Старый"});
    renameQuest(readQuestEntry(path("own/старый"), QuestPlace::User), "второй");
    // Both user rows have an empty origin, and all three installed quests still appear after them.
    EXPECT_EQ(library(path("own"), installed),
              std::vector<LibraryRow>({{"demo", QuestPlace::User, ""},
                                       {"второй", QuestPlace::User, ""},
                                       {"demo", QuestPlace::Installed, ""},
                                       {"второй", QuestPlace::Installed, ""},
                                       {"третий", QuestPlace::Installed, ""}}));

    // The first start's demo is a copy by its marker too.
    const QString fresh = path("fresh");
    // A fresh root filled by the first start: its demo must be found as a copy through the marker,
    // not the name alone.
    prepareUserRoot(fresh, installed);
    EXPECT_EQ(findUserCopy(installed + "/demo", fresh, installed), fresh + "/demo");
}

// Rename and delete on real folders: the checks of a new name, the trash of the desktop (in a
// home of the test's own).
TEST_F(QuestLibraryTest, AQuestIsRenamedWithTheNewQuestChecksAndDeletedToTheTrash)
{
    // Two user quests. Renaming one to the other's name must fail, and the other must survive to
    // the end.
    const QString user = path("user");
    makeQuest(user + "/Старое", {"Комната"});
    makeQuest(user + "/Другой", {"Другая"});
    const QuestEntry quest = readQuestEntry(user + "/Старое", QuestPlace::User);
    const FileState before = FileState::of(quest.filePath());

    // Each name is refused with exactly the text checkNewQuestName gives for it, so renaming keeps
    // the same rules as a new quest.
    for (const char* name : {"Другой", "../вне", "", ".скрытый"}) {
        SCOPED_TRACE(name);
        try {
            renameQuest(quest, QString::fromUtf8(name));
            ADD_FAILURE() << "renamed";
        } catch (const LauncherError& error) {
            EXPECT_EQ(error.message(), checkNewQuestName(user, QString::fromUtf8(name)));
        }
    }
    // Renaming to the current name returns the same folder without error, though that name is
    // taken, and leaves the file as it was.
    EXPECT_EQ(renameQuest(quest, "Старое"), quest.folder) << "the same name changes nothing";
    EXPECT_EQ(FileState::of(quest.filePath()), before);

    // The folder is moved: the old path is gone and the bytes of the quest file are kept.
    const QString renamed = renameQuest(quest, "Новое имя");
    EXPECT_EQ(renamed, user + "/Новое имя");
    EXPECT_FALSE(QFileInfo::exists(quest.folder));
    EXPECT_EQ(FileState::of(renamed + "/data.mdb").bytes, before.bytes);

    // XDG_DATA_HOME is saved, along with whether it was set, so it can be restored exactly; the
    // trash then lands in a home inside the temp folder.
    const bool homeWasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    // Nothing under this path exists yet, so the trash's folders have to be made on the way.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home/.local/share"))); // not made yet
    trashQuest(readQuestEntry(renamed, QuestPlace::User));
    EXPECT_FALSE(QFileInfo::exists(renamed));
    // The freedesktop trash layout: the folder goes under Trash/files, and a .trashinfo of the
    // same name goes under Trash/info.
    EXPECT_EQ(FileState::of(path("home/.local/share/Trash/files/Новое имя/data.mdb")).bytes,
              before.bytes);
    EXPECT_TRUE(QFileInfo(path("home/.local/share/Trash/info/Новое имя.trashinfo")).isFile());
    // Trashing the same quest again fails, since its folder is gone.
    EXPECT_THROW(trashQuest(readQuestEntry(renamed, QuestPlace::User)), LauncherError)
        << "gone already";
    // Unsets the variable if it was unset before, so later tests see the environment they started
    // with.
    homeWasSet ? qputenv("XDG_DATA_HOME", savedHome) : qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(readQuestEntry(user + "/Другой", QuestPlace::User).title, "Другая");
}

// checkNewQuestName returns an empty string for a usable name, or else the reason in Russian;
// createQuest must refuse before it makes anything.
TEST_F(QuestLibraryTest, NewQuestNamesAreCheckedBeforeAnythingIsMade)
{
    const QString root = path("quests");
    makeQuest(root + "/Есть", {"Комната"});
    QDir().mkpath(root);
    // A link to a missing target. The case expects "уже есть", so the check must see the link
    // itself: a check that follows links finds no existing target.
    QFile::link(path("nowhere"), root + "/Ссылка");

    struct Case
    {
        const char* name;
        const char* reason; // empty: the name can be used
    };
    const Case cases[] = {
        {"Мой квест", ""},
        {"quest-1.2", ""},
        {"", "Введите название"},
        {"   ", "Введите название"},
        {" отступ", "пробелом"},
        {"a/b", "«/»"},
        {"../выше", "«/»"},
        {"/abs", "«/»"},
        {".", "с точки"},
        {"..", "с точки"},
        {".скрытый", "с точки"},
        {"таб\tуляция", "управляющие"},
        {"строка\nдве", "управляющие"},
        {"Есть", "уже есть"},
        {"Ссылка", "уже есть"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = checkNewQuestName(root, QString::fromUtf8(c.name));
        // Tests the C string for emptiness through its first byte.
        if (*c.reason == 0)
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        else
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
    }
    // "я" takes 2 bytes in UTF-8: 128 letters are 256 bytes, over the 255-byte limit of a file
    // name, while 127 letters are 254 bytes and pass.
    EXPECT_FALSE(checkNewQuestName(root, QString(128, QChar(u'я'))).isEmpty())
        << "256 bytes: longer than a file name may be";
    EXPECT_TRUE(checkNewQuestName(root, QString(127, QChar(u'я'))).isEmpty());

    // The top level of the temp folder before the refused creations: neither a "выше" beside
    // "quests" nor anything else may appear.
    const QStringList before = QDir(path(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_THROW(createQuest(root, "../выше"), LauncherError);
    EXPECT_THROW(createQuest(root, "Есть"), LauncherError);
    EXPECT_EQ(QDir(path(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The existing quest keeps its content after the refused createQuest with its name.
    EXPECT_EQ(readQuestEntry(root + "/Есть", QuestPlace::User).title, "Комната");

    // A new quest is its folder with the marker and one room to fill in, titled as typed.
    const QString made = createQuest(path("new root"), "Мой квест");
    // "new root" did not exist: createQuest makes it and returns the quest's folder inside it.
    EXPECT_EQ(made, path("new root/Мой квест"));
    // QDir::Hidden is included so that the marker file shows up. Exactly these two entries are
    // expected.
    EXPECT_EQ(QDir(made).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({kOriginFile, "data.mdb"}));
    const QuestEntry quest = readQuestEntry(made, QuestPlace::User);
    EXPECT_EQ(quest.title, "Мой квест");
    EXPECT_EQ(quest.roomCount, 1);
    // The quest file is opened directly, to see the raw fields of the first row of table virn.
    SQLite::Database db(QFile::encodeName(quest.filePath()).toStdString());
    SQLite::Statement room(db, "SELECT ID, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing "
                               "FROM virn");
    ASSERT_TRUE(room.executeStep());
    QStringList fields;
    for (int column = 0; column < room.getColumnCount(); ++column)
        fields << QString::fromStdString(room.getColumn(column).getString());
    // ID 1, an empty hist, q1–q4 "non", d1–d4 empty, thing "non" and an empty dthing, joined with
    // "|".
    EXPECT_EQ(fields.join('|'), "1||non|non|non|non|||||non|")
        << "the choices and the secret action hidden, as the editor fills a new room";
}

// playFolder takes a file from the command line; a file that is no quest must be refused and left
// untouched.
TEST_F(QuestLibraryTest, AFileToPlayThatIsNoQuestIsToldInRussianAndLeftAsItWas)
{
    writeFile(path("notes.txt"), "Список покупок\n");
    makeFifo(path("pipe"));
    struct Case
    {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"notes.txt", "не читается как квест"},
        {"pipe", "это не обычный файл"},
        {"missing.mdb", "не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileState before = FileState::of(path(c.name));
        try {
            // Any return, whatever it holds, counts as a failure here.
            playFolder(path(c.name));
            ADD_FAILURE() << "played";
        } catch (const LauncherError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says)))
                << error.message().toStdString();
        }
        // Compared with the snapshot, so a refusal changes nothing, not even for a path that does
        // not exist.
        EXPECT_EQ(FileState::of(path(c.name)), before);
    }
    // A loose quest file under a name other than data.mdb is expected to be played in a private
    // folder.
    makeQuestFile(path("файлы/Мой квест.mdb"), {"Начало"});
    EXPECT_TRUE(playFolder(path("файлы/Мой квест.mdb"))->isPrivate());
    makeQuest(path("квест"), {"Начало"});
    // A data.mdb inside a quest folder is played in that quest folder itself.
    EXPECT_EQ(playFolder(path("квест/data.mdb"))->path(), path("квест"));
}

} // namespace
