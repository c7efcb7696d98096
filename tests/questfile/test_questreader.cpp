#include "questreader.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>
#include <vector>

using virn::Quest;
using virn::readOwnFormatQuest;
using virn::Room;
using virn::RoomSink;
using virn::Stories;
using virn::testing::TempQuestDir;

namespace {

constexpr int kRooms = 4000;

// A quest of kRooms rooms, each with a story long enough that the rooms fill many pages.
void makeQuest(TempQuestDir& dir)
{
    dir.createQuest(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO virn (capt, hist, q1, d1) SELECT 'Комната ' || i, "
            "printf('%.300c', 'x'), 'Дальше', '% ' || (i % %1 + 1) FROM n")
            .arg(kRooms));
}

// What the sink was told, on the thread that called the reader.
struct Told
{
    std::vector<int> begins;
    std::vector<Room> rooms;
    std::vector<std::thread::id> threads;

    RoomSink sink()
    {
        return {[this](int count) {
                    begins.push_back(count);
                    rooms.clear();
                },
                [this](const Room& room) {
                    rooms.push_back(room);
                    threads.push_back(std::this_thread::get_id());
                }};
    }
};

} // namespace

TEST(QuestReaderAlongside, TellsEveryRoomInOrderOnTheCallersThread)
{
    TempQuestDir dir;
    makeQuest(dir);
    Quest whole;
    ASSERT_TRUE(readOwnFormatQuest(dir.filePath(), whole, Stories::Whole));

    Told told;
    Quest quest;
    ASSERT_TRUE(readOwnFormatQuest(dir.filePath(), quest, Stories::Whole, told.sink()));
    EXPECT_EQ(told.begins, std::vector<int>{kRooms});
    ASSERT_EQ(told.rooms.size(), size_t(kRooms));
    for (size_t i = 0; i < told.rooms.size(); ++i) {
        ASSERT_EQ(told.rooms[i], whole.rooms[i]) << "room " << i + 1;
        ASSERT_EQ(told.threads[i], std::this_thread::get_id());
    }
    EXPECT_EQ(quest.rooms.size(), whole.rooms.size());
}

// The file is damaged two thirds of the way in: the reading thread meets it after many rooms
// have been handed over, and its failure reaches the caller, with every room told before it
// complete.
TEST(QuestReaderAlongside, ADamagedPageMetMidwayReachesTheCaller)
{
    TempQuestDir dir;
    makeQuest(dir);
    {
        QFile file(dir.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        constexpr qint64 kPage = 4096;
        ASSERT_TRUE(file.seek(file.size() * 2 / 3 / kPage * kPage + 1200));
        file.write(QByteArray(2000, '\xff'));
    }
    Told told;
    Quest quest;
    EXPECT_FALSE(readOwnFormatQuest(dir.filePath(), quest, Stories::Whole, told.sink()));
    EXPECT_EQ(told.begins, std::vector<int>{kRooms}) << "the count reads: the damage is in a row";
    EXPECT_LT(told.rooms.size(), size_t(kRooms));
    for (size_t i = 0; i < told.rooms.size(); ++i) {
        ASSERT_EQ(told.rooms[i].number, int(i) + 1);
        ASSERT_EQ(told.rooms[i].title(), QStringLiteral("Комната %1").arg(i + 1));
        ASSERT_EQ(told.rooms[i].hist->size(), 300);
    }
    Quest alone;
    EXPECT_FALSE(readOwnFormatQuest(dir.filePath(), alone, Stories::Whole))
        << "the read without a sink fails the same way";
}
