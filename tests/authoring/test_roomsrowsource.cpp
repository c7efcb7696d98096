// The rows of a quest held in memory against the rows of its file, read by the quest-file layer.
#include "questbuilder.h"
#include "questfile.h"
#include "questreading.h"
#include "roomsrowsource.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

using namespace virn;
using namespace virn::authoring;
using virn::testing::errorOf;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

namespace {

// Every field the engine reads, the story aside: a whole-quest read keeps only its null.
const QStringList kFields = {"ID", "capt", "q1", "q2", "q3",    "q4",
                             "d1", "d2",   "d3", "d4", "thing", "dthing"};

std::shared_ptr<const Quest> questIn(TempQuestDir& dir, const std::vector<RoomRow>& rooms)
{
    dir.createQuest(insertRooms(rooms));
    return std::make_shared<const Quest>(readQuest(dir.filePath()));
}

// Rooms with nulls, shared captions and IDs with a gap.
std::vector<RoomRow> someRooms()
{
    RoomRow first;
    first.choice(1, QStringLiteral("Вперёд"), QStringLiteral("% 2"));
    first.thing = QStringLiteral("ключ");
    first.dthing = std::nullopt;
    RoomRow second;
    second.id = 7;
    second.choice(1, QStringLiteral("Вперёд"), QStringLiteral("% 3"));
    second.q[1] = std::nullopt;
    second.capt = std::nullopt;
    RoomRow third;
    third.id = 9;
    third.hist = std::nullopt;
    third.choice(4, QStringLiteral("Конец"), QStringLiteral("end 1"));
    return {first, second, third};
}

} // namespace

TEST(RoomsRowSource, GivesTheRowsOfTheFileInItsOrder)
{
    TempQuestDir dir;
    const auto quest = questIn(dir, someRooms());
    RoomsRowSource memory(quest);
    const std::vector<KeyedRow> fromFile =
        QuestFile::openPath(dir.filePath()).rows(QStringLiteral("virn"))->allRows(kFields);
    const std::vector<KeyedRow> fromMemory = memory.allRows(kFields);
    ASSERT_EQ(fromMemory.size(), fromFile.size());
    EXPECT_EQ(memory.rowKeys(), (std::vector<qint64>{1, 2, 3}));
    for (size_t i = 0; i < fromFile.size(); ++i) {
        const auto key = static_cast<qint64>(i) + 1;
        EXPECT_EQ(fromMemory[i].key, key);
        EXPECT_EQ(fromMemory[i].values, fromFile[i].values) << "room " << key;
        EXPECT_EQ(memory.row(key, kFields), fromFile[i].values) << "room " << key;
        for (qsizetype f = 0; f < kFields.size(); ++f) {
            // Names in any case, as the file's row source takes them.
            EXPECT_EQ(memory.field(key, kFields[f].toUpper()), fromFile[i].values[size_t(f)])
                << "room " << key << ", " << kFields[f].toStdString();
        }
    }
    // Of the story, its null.
    EXPECT_TRUE(memory.field(1, QStringLiteral("hist")).has_value());
    EXPECT_FALSE(memory.field(3, QStringLiteral("Hist")).has_value());
}

TEST(RoomsRowSource, RefusesWhatTheFileRefuses)
{
    TempQuestDir dir;
    RoomsRowSource memory(questIn(dir, someRooms()));
    const QStringList unknown = {QStringLiteral("capt"), QStringLiteral("d5")};
    EXPECT_EQ(errorOf([&] { memory.field(1, QStringLiteral("q0")); }), err::kItemNotFound);
    EXPECT_EQ(errorOf([&] { memory.row(1, unknown); }), err::kItemNotFound);
    EXPECT_EQ(errorOf([&] { memory.allRows(unknown); }), err::kItemNotFound);
    EXPECT_EQ(errorOf([&] { memory.field(0, QStringLiteral("capt")); }), err::kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { memory.row(4, kFields); }), err::kNoCurrentRecord);

    TempQuestDir emptyDir;
    RoomsRowSource empty(questIn(emptyDir, {}));
    EXPECT_TRUE(empty.rowKeys().empty());
    EXPECT_TRUE(empty.allRows(kFields).empty());
    // A name that no room has is refused also when there is no room.
    EXPECT_EQ(errorOf([&] { empty.allRows(unknown); }), err::kItemNotFound);
}

// A field named in any spelling gives what the file gives for it, or the same error: the names
// the engine uses in other cases, near misses of them, and names that only look like them.
TEST(RoomsRowSource, TakesEveryNameAsTheFileDoes)
{
    TempQuestDir dir;
    RoomsRowSource memory(questIn(dir, someRooms()));
    const auto file = QuestFile::openPath(dir.filePath()).rows(QStringLiteral("virn"));
    const QStringList names = {
        "id",    "Id",    "iD",       "CAPT",     "cApT",         "Q1",        "q4",      "D2",
        "d4",    "THING", "dThInG",   "DTHING",   "q0",           "q5",        "d9",      "qq",
        "d",     "",      "id ",      " id",      "capt1",        "thingy",    "dthin",   "x1",
        "тhing", "ＩＤ",  "ｃａｐｔ", "q\u0661x", "dthing\u0301", "hi\u017Ft", "dthing12"};
    const std::vector<qint64> fileKeys = file->rowKeys();
    for (const QString& name : names) {
        for (size_t i = 0; i < fileKeys.size(); ++i) {
            const auto key = static_cast<qint64>(i) + 1;
            NullableText fromFile;
            const int fileError = errorOf([&] { fromFile = file->field(fileKeys[i], name); });
            NullableText fromMemory;
            const int memoryError = errorOf([&] { fromMemory = memory.field(key, name); });
            EXPECT_EQ(memoryError, fileError) << name.toStdString() << ", room " << key;
            EXPECT_EQ(fromMemory, fromFile) << name.toStdString() << ", room " << key;
        }
    }
}
