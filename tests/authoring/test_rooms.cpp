#include "check.h"
#include "questbuilder.h"
#include "questfile.h"
#include "questreading.h"
#include "questtable.h"
#include "roomgraph.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace virn;
using namespace virn::authoring;
using virn::testing::fieldsOf;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

TEST(ReadQuest, GivesEveryFieldAsTheRowSourceReadsIt)
{
    // Nulls, empty texts, repeated captions, a blob that is not UTF-8 and the ID, a number: each
    // as the engine's own reading gives it.
    TempQuestDir dir;
    std::vector<RoomRow> rows(5);
    rows[0].choice(1, QStringLiteral("Вперёд"), QStringLiteral("% 2")).capt.reset();
    rows[1].choice(1, QStringLiteral("Вперёд"), QStringLiteral("% 3")).thing.reset();
    rows[2].choice(1, QString(), std::nullopt).hist.reset();
    rows[3].id = 40;
    rows[4].choice(4, QStringLiteral("Назад"), QStringLiteral("msg \"ой\"; % 1"));
    dir.createQuest(insertRooms(rows));
    dir.execute(QStringLiteral("UPDATE virn SET d3 = X'D0FF41' WHERE ID = 2;"
                               "UPDATE virn SET hist = '' WHERE ID = 40;"));

    const Quest quest = readQuest(dir.filePath());
    const std::vector<KeyedRow> expected = QuestFile::openPath(dir.filePath())
                                               .rows(questtable::kTableName)
                                               ->allRows(questtable::fieldNames());
    ASSERT_EQ(quest.rooms.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        std::vector<NullableText> values = expected[i].values;
        // Of the story only whether it is null is read.
        if (values[2])
            values[2] = QString();
        EXPECT_EQ(fieldsOf(quest.rooms[i]), values);
        EXPECT_EQ(quest.rooms[i].number, int(i + 1));
    }
}

TEST(ReadQuest, RoomsToldWhileReadAreTheRoomsOfTheQuest)
{
    // Enough rooms that the reading and the taking of rooms overlap, with faults spread over
    // them: the check of rooms told one by one finds what the check of the whole quest finds.
    std::mt19937 random(20261217);
    const int count = 5000;
    std::vector<RoomRow> rows(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        RoomRow& row = rows[size_t(n - 1)];
        row.capt = QStringLiteral("Комната %1").arg(n);
        const int next = int(random() % (count + 40)) + 1; // now and then above the last
        row.choice(1, QStringLiteral("Вперёд"), QStringLiteral("% %1").arg(next));
        if (n % 97 == 0)
            row.choice(2, QStringLiteral("вперёд"), QStringLiteral("end %1").arg(n));
        if (n % 211 == 0)
            row.choice(3, QStringLiteral("Сломано"), QStringLiteral("иди 1"));
    }
    TempQuestDir dir;
    dir.createQuest(insertRooms(rows));

    std::optional<GraphBuilder> builder;
    std::vector<const Room*> told;
    int begun = 0;
    const Quest quest = readQuest(dir.filePath(), {[&](int roomCount) {
                                                       ++begun;
                                                       told.clear();
                                                       builder.emplace(roomCount);
                                                   },
                                                   [&](const Room& room) {
                                                       told.push_back(&room);
                                                       builder->add(room);
                                                   }});
    ASSERT_EQ(quest.roomCount(), count);
    EXPECT_EQ(begun, 1);
    ASSERT_EQ(told.size(), size_t(count));
    for (size_t i = 0; i < told.size(); ++i)
        ASSERT_EQ(told[i], &quest.rooms[i]) << "each room told once, in order, in its place";

    const std::vector<Finding> whole = checkQuest(quest);
    const std::vector<Finding> streamed = builder->finish(quest).findings;
    ASSERT_GT(whole.size(), size_t(50));
    ASSERT_EQ(streamed.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(findingLine(quest, streamed[i]), findingLine(quest, whole[i]));
        EXPECT_EQ(streamed[i].text, whole[i].text);
    }
}

TEST(ReadQuest, NothingIsToldOfAFileThatDoesNotReadAndNoRoomOfAnEmptyTable)
{
    // No table: the fast read gives up, the store reports the error the player would.
    TempQuestDir dir;
    dir.createQuest();
    dir.execute(QStringLiteral("DROP TABLE virn;"));
    int begun = 0;
    EXPECT_ANY_THROW(readQuest(dir.filePath(), {[&](int) { ++begun; }, [](const Room&) {}}));
    EXPECT_EQ(begun, 0);

    // An empty table is told as none.
    TempQuestDir empty;
    empty.createQuest();
    int told = -1;
    const Quest quest =
        readQuest(empty.filePath(), {[&](int roomCount) { told = roomCount; }, [](const Room&) {}});
    EXPECT_EQ(quest.roomCount(), 0);
    EXPECT_EQ(told, 0);
}
