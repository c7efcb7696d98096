// The one writer of quest files: made beside its target, given the target's name or removed.
#include "questfile.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "temporaryquestfile.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <array>

#include <sys/stat.h>

using namespace virn;
using virn::testing::fileBytes;
using virn::testing::raisedBy;
using virn::testing::TempQuestDir;
using Placement = TemporaryQuestFile::Placement;

namespace {

using Fields = std::array<NullableText, 12>;

// Hidden and system entries are listed too, so a file in the making beside data.mdb shows up
// whatever its name.
QStringList folderContents(const TempQuestDir& dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Reads the quest back; every field name but the first is read as a value, and each row's key is
// returned beside them, which the tests compare with the room's id.
std::vector<KeyedRow> roomsOf(const QString& path)
{
    return QuestFile::openPath(path)
        .rows(questtable::kTableName)
        ->allRows(questtable::fieldNames().mid(1));
}

mode_t permissionsOf(const QString& path)
{
    // Zero-initialized, so a failed stat yields mode 0 rather than leftover bytes.
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    // Only the permission bits are kept, so the file-type bits of st_mode do not enter the
    // comparison.
    return status.st_mode & 07777;
}

} // namespace

TEST(TemporaryQuestFile, RoomsKeepTheirIdsOrFollowTheLastAndNullStaysNull)
{
    TempQuestDir dir;
    Fields first;
    first[0] = QStringLiteral("Начало");
    first[1] = QString(); // an empty text, not null
    Fields second;
    second[0] = QStringLiteral("Дальше");
    {
        TemporaryQuestFile file(dir.filePath(), Placement::NoReplace);
        file.addRoom(5, first);
        // With no id given, the room follows the last one: 5 then 6, as checked below.
        file.addRoom(std::nullopt, second);
        file.commit();
    }
    const std::vector<KeyedRow> rooms = roomsOf(dir.filePath());
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].key, 5);
    // The values come back exactly as given: unset fields stay unset, and the empty text stays a
    // text.
    EXPECT_EQ(rooms[0].values, std::vector<NullableText>(first.begin(), first.end()));
    EXPECT_EQ(rooms[1].key, 6);
    EXPECT_EQ(rooms[1].values, std::vector<NullableText>(second.begin(), second.end()));
    EXPECT_EQ(folderContents(dir), QStringList{"data.mdb"}) << "nothing left beside it";
}

TEST(TemporaryQuestFile, WhatIsNeverCommittedLeavesNothingBehind)
{
    TempQuestDir dir;
    dir.createQuest();
    const QByteArray before = fileBytes(dir.filePath());
    {
        // Replace over an existing quest, destroyed without commit.
        TemporaryQuestFile file(dir.filePath(), Placement::Replace);
        file.addRoom(1, Fields{});
        // While it is made, the new file lies in the same folder as its target.
        EXPECT_GT(folderContents(dir).size(), 1) << "the file in the making lies beside it";
    }
    // Destroyed uncommitted, the writer leaves the old quest byte for byte as it was and removes
    // its own file.
    EXPECT_EQ(fileBytes(dir.filePath()), before);
    EXPECT_EQ(folderContents(dir), QStringList{"data.mdb"});
}

TEST(TemporaryQuestFile, NoReplaceNeverTakesANameThatIsTaken)
{
    const struct
    {
        const char* name;
        bool takenBefore; // else another program takes the name while the file is made
    } cases[] = {
        {"taken before", true},
        {"taken meanwhile", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        QByteArray before;
        // Makes the quest and remembers its bytes; in the "meanwhile" case it runs between addRoom
        // and commit, so NoReplace must check again when committing, not only when constructed.
        const auto takeTheName = [&] {
            dir.createQuest();
            before = fileBytes(dir.filePath());
        };
        if (c.takenBefore)
            takeTheName();
        const auto error = raisedBy([&] {
            TemporaryQuestFile file(dir.filePath(), Placement::NoReplace);
            file.addRoom(1, Fields{});
            if (!c.takenBefore)
                takeTheName();
            file.commit();
        });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), err::kWriteFailed);
        // The whole message is fixed: it names the target and says the file already exists.
        EXPECT_EQ(error->description(),
                  QStringLiteral("Не удается записать в файл «data.mdb»: файл уже существует."));
        EXPECT_EQ(fileBytes(dir.filePath()), before);
        // The file at the name is still the empty quest createQuest made, with none of this
        // writer's rooms.
        EXPECT_TRUE(roomsOf(dir.filePath()).empty()) << "the other program's file stays";
        EXPECT_EQ(folderContents(dir), QStringList{"data.mdb"});
    }
}

TEST(TemporaryQuestFile, ReplaceTakesThePlaceOfTheFileAndKeepsItsPermissions)
{
    TempQuestDir dir;
    dir.createQuest();
    // An unusual mode, so that finding it again afterwards cannot come from the defaults for new
    // files.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath()).constData(), 0604), 0);
    TemporaryQuestFile file(dir.filePath(), Placement::Replace);
    file.addRoom(1, Fields{});
    file.commit();
    EXPECT_EQ(roomsOf(dir.filePath()).size(), 1u);
    // The file that took the old one's place carries the old one's mode.
    EXPECT_EQ(permissionsOf(dir.filePath()), mode_t(0604));
    EXPECT_EQ(folderContents(dir), QStringList{"data.mdb"});
}

TEST(TemporaryQuestFile, AnErrorNamesTheTargetNeverTheFileInTheMaking)
{
    TempQuestDir dir;
    const auto error = raisedBy([&] {
        // The target's folder does not exist; the error must name quest.mdb, never the temporary
        // file's name.
        TemporaryQuestFile file(dir.filePath(QStringLiteral("нет/квест.mdb")), Placement::Replace);
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), err::kWriteFailed);
    EXPECT_EQ(error->description(),
              QStringLiteral("Не удается записать в файл «квест.mdb»: папки нет."));
}
