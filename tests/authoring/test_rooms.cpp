#include "check.h"
#include "questbuilder.h"
#include "questfile.h"
#include "questtable.h"
#include "roomgraph.h"
#include "questreading.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>

using namespace virn;
using namespace virn::authoring;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

namespace {

// The fields of a room in the order of questtable::fieldNames(), hist as null or empty only.
std::vector<NullableText> fieldsOf(const Room& room)
{
    std::vector<NullableText> fields{room.id, room.capt, room.hist};
    fields.insert(fields.end(), room.captions.begin(), room.captions.end());
    fields.insert(fields.end(), room.scripts.begin(), room.scripts.end());
    fields.push_back(room.thing);
    fields.push_back(room.dthing);
    return fields;
}

} // namespace

TEST(TextStore, DecodesAsQStringFromUtf8)
{
    const char* const cases[] = {
        "",
        "% 12",
        "Комната 7",
        "€ и 漢字",
        "\xF0\x9F\x97\x9D ключ",       // four bytes: a pair of surrogates
        "\xF4\x8F\xBF\xBF",            // U+10FFFF, the last
        "\xEF\xBF\xBF\xEF\xB7\x90",    // non-characters are characters too
        "\xEF\xBB\xBF\xD1\x81 меткой", // a byte order mark at the start is dropped
        "метка \xEF\xBB\xBF внутри",   // and kept inside
        "\xC0\xAF",                    // an overlong slash
        "\xE0\x80\xAF",                // another
        "\xED\xA0\x80",                // a surrogate in UTF-8
        "\xF4\x90\x80\x80",            // above U+10FFFF
        "обрыв \xD0",                  // a sequence cut at the end
        "\xE2\x82 обрыв в середине",
        "\x80\xBF лишние продолжения",
        "\xFF\xFE",
        "латиница-1: caf\xE9",
    };
    TextStore texts;
    for (const char* bytes : cases) {
        const qsizetype size = qsizetype(std::strlen(bytes));
        const QString expected = QString::fromUtf8(bytes, size);
        const QString decoded = texts.fromUtf8(bytes, size);
        EXPECT_EQ(decoded, expected) << bytes;
        EXPECT_EQ(decoded.size(), expected.size()) << bytes;
    }
    EXPECT_EQ(texts.number(-42), QStringLiteral("-42"));
    EXPECT_EQ(texts.number(9223372036854775807), QStringLiteral("9223372036854775807"));
}

TEST(TextStore, TextsStayAfterManyMore)
{
    // Far more characters than one block holds, and one text longer than a block.
    TextStore texts;
    const QByteArray longText = QByteArray("ё").repeated(100000);
    std::vector<QString> kept;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray bytes = QStringLiteral("Комната %1").arg(i).toUtf8();
        kept.push_back(texts.fromUtf8(bytes.constData(), bytes.size()));
        if (i == 10000)
            kept.push_back(texts.fromUtf8(longText.constData(), longText.size()));
    }
    EXPECT_EQ(kept[0], QStringLiteral("Комната 0"));
    EXPECT_EQ(kept[10001], QString::fromUtf8(longText));
    EXPECT_EQ(kept.back(), QStringLiteral("Комната 19999"));
}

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
