/*
 * Tests the two ends of publishing a quest for the web: webQuestJson, which turns a Quest into the
 * JSON placed in a page, and readWholeQuest, which reads every room of a quest file. roomOf builds
 * rooms from short field lists. The JSON tests push texts that HTML, JSON or UTF-8 would alter
 * through webQuestJson and parse the result with Qt's own parser, so each text must come back
 * exactly, with nulls kept apart from empty strings. The reading tests use a file made by
 * TempQuestDir or a legacy Access fixture, and check the rooms against what was inserted or
 * against a separately made JSON listing.
 */
#include "questbuilder.h"
#include "tempquest.h"
#include "webquest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace virn;
using namespace virn::authoring;
using virn::testing::fieldsOf;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

namespace {

// Builds a Room from a field list given in field order. A list of two, such as {"1", text}, sets
// fields 0 and 1, and every later field is "non".
Room roomOf(std::vector<NullableText> fields)
{
    // resize pads a short list with "non" up to kRoomFieldCount and cuts a longer one, so the loop
    // below never reads past the vector.
    fields.resize(kRoomFieldCount, QStringLiteral("non"));
    Room room;
    for (int f = 0; f < kRoomFieldCount; ++f)
        room.field(f) = fields[size_t(f)];
    return room;
}

// Texts that an HTML page, JSON or UTF-8 would change unless they are written with care.
const std::vector<NullableText> kAwkwardTexts = {
    QStringLiteral("</script><script>alert(1)</script>"),
    QStringLiteral("<!-- <script> -->"),
    QStringLiteral("\"кавычки\" и 'апострофы' и \\обратная\\"),
    QStringLiteral("строка\u2028разрыв\u2029абзац"),
    QStringLiteral("строка 1\r\nстрока 2\rстрока 3\nстрока 4\tтаб"),
    QString::fromUtf8("\xF0\x9F\x97\x9D ключ и \xF0\x90\x8D\x88"),
    QStringLiteral("\u0001\u001f\u007f\u0085\ufeff"),
    QString(),
    std::nullopt,
};

} // namespace

TEST(WebQuestJson, EveryTextComesBackFromAJsonParser)
{
    Quest quest;
    for (size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        // Every field of room i carries awkward text i. Field 0 is then replaced by the number i +
        // 1, so the nullopt entry at index 8 lands in a room numbered "9".
        std::vector<NullableText> fields(kRoomFieldCount, kAwkwardTexts[i]);
        fields[0] = QString::number(i + 1);
        quest.rooms.push_back(roomOf(fields));
    }
    // The start room is 3 rather than 1, so that the "start" check below proves the argument
    // reaches the output.
    const QByteArray json = webQuestJson(quest, 3);

    // Safe inside a script element: no "<" at all, no raw line or paragraph separator.
    EXPECT_FALSE(json.contains('<'));
    // These are the UTF-8 bytes of U+2028 and U+2029, which are used in the fourth awkward text.
    // They must appear only in escaped form.
    EXPECT_FALSE(json.contains("\xE2\x80\xA8"));
    EXPECT_FALSE(json.contains("\xE2\x80\xA9"));

    // Parsing with an independent parser proves that the escaping still yields valid JSON, with
    // every text intact.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = document.object();
    EXPECT_EQ(root.value("v").toInt(), 1);
    EXPECT_EQ(root.value("start").toInt(), 3);
    const QJsonArray rooms = root.value("rooms").toArray();
    ASSERT_EQ(rooms.size(), qsizetype(quest.rooms.size()));
    for (qsizetype r = 0; r < rooms.size(); ++r) {
        const QJsonArray fields = rooms.at(r).toArray();
        // A null field must come back as JSON null, while the empty QString at index 7 must come
        // back as the string "". The two are checked on separate paths.
        const std::vector<NullableText> expected = fieldsOf(quest.rooms[size_t(r)]);
        // Each room is written as a positional array of 13 fields, not as an object keyed by field
        // name.
        ASSERT_EQ(fields.size(), 13);
        for (qsizetype f = 0; f < 13; ++f) {
            const NullableText& want = expected[size_t(f)];
            const QJsonValue got = fields.at(f);
            if (!want) {
                EXPECT_TRUE(got.isNull()) << "room " << r << " field " << f;
                continue;
            }
            EXPECT_TRUE(got.isString()) << "room " << r << " field " << f;
            EXPECT_EQ(got.toString(), *want) << "room " << r << " field " << f;
        }
    }
}

TEST(WebQuestJson, LoneSurrogatesAreEscapedNotReplaced)
{
    Quest quest;
    QString text = QStringLiteral("a");
    text += QChar(0xD800);
    text += QStringLiteral("b");
    text += QChar(0xDC00);
    quest.rooms.push_back(roomOf({QStringLiteral("1"), text}));
    const QByteArray json = webQuestJson(quest, 1);
    EXPECT_TRUE(json.contains(R"("a\ud800b\udc00")")) << json.toStdString();
}

TEST(WebQuestJson, AnEmptyQuestHasNoRooms)
{
    // The expected bytes are exact. This pins the key order v, start, rooms, the absence of
    // whitespace, and an empty array when there are no rooms.
    EXPECT_EQ(webQuestJson(Quest(), 1), QByteArray(R"({"v":1,"start":1,"rooms":[]})"));
}

// The three rows cover a history with CRLF line breaks, a null history and an empty history.
// Reading them back must keep all three distinct. Rooms are numbered from 1.
TEST(ReadWholeQuest, ReadsTheStoriesOfAFileInOurFormat)
{
    TempQuestDir dir;
    RoomRow first;
    first.hist = QStringLiteral("Первая история\r\nв две строки");
    RoomRow second;
    second.hist = std::nullopt;
    RoomRow third;
    third.hist = QString();
    dir.createQuest(insertRooms({first, second, third}));

    const Quest quest = readWholeQuest(dir.filePath());
    ASSERT_EQ(quest.roomCount(), 3);
    EXPECT_EQ(quest.room(1).hist, first.hist);
    EXPECT_EQ(quest.room(2).hist, std::nullopt);
    EXPECT_EQ(quest.room(3).hist, QString());
    // Only hist was set on each RoomRow, yet the first room's capt is expected to be "Комната",
    // the value the file was created with.
    EXPECT_EQ(quest.room(1).capt, QStringLiteral("Комната"));
}

TEST(ReadWholeQuest, ReadsAnAccessFileAsItsIndependentListingHasIt)
{
    const QString dir = virn::testing::fixtureDir() + QStringLiteral("/legacy/");
    QFile listing(dir + QStringLiteral("legacy-jet4-deleted.json"));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    const QJsonArray expected = QJsonDocument::fromJson(listing.readAll()).array();

    const Quest quest = readWholeQuest(dir + QStringLiteral("legacy-jet4-deleted.mdb"));
    ASSERT_EQ(quest.roomCount(), expected.size());
    // The rooms go through webQuestJson and back through a parser, so each field is a QJsonValue.
    // That makes it directly comparable with the listing's values, null or string.
    const QJsonArray rooms = QJsonDocument::fromJson(webQuestJson(quest, 1))
                                 .object()
                                 .value(QStringLiteral("rooms"))
                                 .toArray();
    // The listing holds objects keyed by field name, while the JSON rooms are positional. Name f
    // is compared with position f + 1, skipping position 0, the room's number.
    const QStringList fields = {"capt", "hist", "q1", "q2", "q3",    "q4",
                                "d1",   "d2",   "d3", "d4", "thing", "dthing"};
    for (qsizetype r = 0; r < rooms.size(); ++r) {
        const QJsonObject want = expected.at(r).toObject();
        const QJsonArray got = rooms.at(r).toArray();
        for (qsizetype f = 0; f < fields.size(); ++f)
            EXPECT_EQ(got.at(f + 1), want.value(fields.at(f)))
                << "room " << r + 1 << " " << fields.at(f).toStdString();
    }
}
