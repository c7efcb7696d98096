// The player over quests in the older Access format: the same cursor, display and numbering
// as over our own files.
#include "connectionstring.h"
#include "recordingview.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace virn;
using virn::testing::errorOf;
using virn::testing::GameFixture;
using virn::testing::TempQuestDir;

namespace {

// Builds the path of a file in the legacy folder under the fixture directory. Both the quest
// databases and the JSON files listing their expected rooms are found through it.
QString fixture(const QString& name)
{
    return virn::testing::fixtureDir() + "/legacy/" + name;
}

// Reads a JSON fixture whose top level is an array of room objects, one per row in scan order. A
// file that will not open fails the test, and its contents then parse to an empty array.
QJsonArray roomsOf(const QString& json)
{
    QFile file(fixture(json));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Turns one JSON field into the text the store should hand back. A JSON null means no value, a
// number is compared as its integer text (an ID of 4 is expected as "4"), and anything else is
// compared as its string.
NullableText expected(const QJsonObject& room, const QString& field)
{
    const QJsonValue value = room.value(field);
    if (value.isNull())
        return std::nullopt;
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

struct JetQuest
{
    const char* mdb;
    const char* json;
};

class JetQuestTest : public ::testing::TestWithParam<JetQuest>
{
protected:
    // Copies the database into the temporary quest's file path before each test, so every test
    // starts from an untouched copy. It then loads the rooms that copy should contain.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(fixture(GetParam().mdb), dir.filePath()));
        rooms = roomsOf(GetParam().json);
    }

    TempQuestDir dir;
    QJsonArray rooms;
};

} // namespace

// Walks the store one row at a time with Move(1) and checks every field the JSON names for that
// row. The final EOF check means the table and the JSON must hold the same number of rows.
TEST_P(JetQuestTest, EveryFieldOfEveryRoomInScanOrder)
{
    QuestStore store;
    store.Open(QuestStore::kConnection40);
    for (qsizetype n = 0; n < rooms.size(); ++n) {
        const QJsonObject room = rooms.at(n).toObject();
        for (const QString& field : room.keys())
            EXPECT_EQ(store.FieldValue(field), expected(room, field))
                << "room " << n + 1 << ", field " << field.toStdString();
        store.Move(1);
    }
    EXPECT_TRUE(store.Eof());
}

TEST_P(JetQuestTest, FirstDisplayAndMovesAsOverOurOwnFiles)
{
    GameFixture f;
    f.game.StartGame();
    const QJsonObject first = rooms.at(0).toObject();
    EXPECT_EQ(f.view.story, first["hist"].toString());
    // The first display after StartGame carries the "1.0-" title prefix, while every room reached
    // through GoToRoom shows "1.0b-".
    EXPECT_EQ(f.view.title, "Virn 1.0-" + first["capt"].toString());
    EXPECT_EQ(f.game.curThing(), first["thing"].toString());

    for (qsizetype n = 0; n < rooms.size(); ++n) {
        const QJsonObject room = rooms.at(n).toObject();
        // A room whose story, thing or any of its four answer captions is null must make GoToRoom
        // fail with the invalid-use-of-null error, so its display checks are skipped.
        bool readsNull = room["hist"].isNull() || room["thing"].isNull();
        for (int q = 1; q <= 4; ++q)
            readsNull = readsNull || room[QStringLiteral("q%1").arg(q)].isNull();
        // Rooms are numbered from 1, so JSON entry n is room n + 1.
        const int error = errorOf([&] { f.game.GoToRoom(static_cast<qint16>(n + 1)); });
        if (readsNull) {
            EXPECT_EQ(error, err::kInvalidUseOfNull) << "room " << n + 1;
            continue;
        }
        ASSERT_EQ(error, 0) << "room " << n + 1;
        EXPECT_EQ(f.view.story, room["hist"].toString());
        EXPECT_EQ(f.view.title, "Virn 1.0b-" + room["capt"].toString());
        for (int q = 1; q <= 4; ++q) {
            const QString caption = room[QStringLiteral("q%1").arg(q)].toString();
            EXPECT_EQ(f.view.caption(q), caption);
            // A caption of "non" hides its answer; any other caption, the empty one included,
            // shows it.
            EXPECT_EQ(f.view.visible(q), caption != "non");
        }
    }
    f.game.GoToRoom(static_cast<qint16>(rooms.size() + 1));
    EXPECT_TRUE(f.game.store().Eof());
}

// Runs both parameterized tests over each fixture pair and names them by index: Compressed for the
// first, Deleted for the second.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, JetQuestTest,
    ::testing::Values(JetQuest{"legacy-jet4.mdb", "legacy-jet4.json"},
                      JetQuest{"legacy-jet4-deleted.mdb", "legacy-jet4-deleted.json"}),
    [](const auto& info) { return std::string(info.index == 0 ? "Compressed" : "Deleted"); });

TEST(JetQuest, RoomNumbersCloseUpAfterTheDeletedRoom)
{
    TempQuestDir dir;
    ASSERT_TRUE(QFile::copy(fixture("legacy-jet4-deleted.mdb"), dir.filePath()));
    GameFixture f;
    f.game.StartGame();
    // The action is typed into the view and submitted. The title and ID checked below show that
    // the script's jump landed on the row just after the gap left by the deleted one.
    f.view.action = "Сесть в машину";
    f.game.SubmitAction(); // "% 3": room 3 is now the row with ID 4
    EXPECT_EQ(f.view.title, "Virn 1.0b-Конец");
    EXPECT_EQ(f.game.store().FieldValue("ID"), "4");
}

TEST(JetQuest, LargeQuestReachesItsLastRoom)
{
    TempQuestDir dir;
    ASSERT_TRUE(QFile::copy(fixture("legacy-jet4-large.mdb"), dir.filePath()));
    GameFixture f;
    f.game.StartGame();
    EXPECT_EQ(f.view.title, "Virn 1.0-Комната 1");
    // 3000 fits in the qint16 that GoToRoom takes. Going one room further leaves the store at EOF,
    // so 3000 is the last room.
    f.game.GoToRoom(3000);
    EXPECT_EQ(f.view.title, "Virn 1.0b-Комната 3000");
    f.game.GoToRoom(3001);
    EXPECT_TRUE(f.game.store().Eof());
}

TEST(JetQuest, ProvidersAndFormats)
{
    TempQuestDir dir;
    ASSERT_TRUE(QFile::copy(fixture("legacy-jet4.mdb"), dir.filePath()));
    QuestStore store;
    // The 3.51 connection fails on format, not on the table, when handed a Jet 4 file.
    EXPECT_EQ(errorOf([&] { store.Open(QuestStore::kConnection351); }), err::kUnrecognizedFormat)
        << "the 3.51 provider cannot read Jet 4";
    {
        // With the Jet 4 provider switched off, StartGame fails the same way. Availability is
        // switched back on before the next step, because EXPECT does not leave the block.
        providers::setAvailable(providers::kJet4, false);
        GameFixture f;
        EXPECT_EQ(errorOf([&] { f.game.StartGame(); }), err::kUnrecognizedFormat);
        providers::setAvailable(providers::kJet4, true);
    }

    QFile::remove(dir.filePath());
    ASSERT_TRUE(QFile::copy(fixture("jet3-cp1251.mdb"), dir.filePath()));
    // Once the file is Jet 3, the same connection gets past the format check and stops on the
    // missing quest table.
    EXPECT_EQ(errorOf([&] { store.Open(QuestStore::kConnection351); }), err::kTableNotFound)
        << "the 3.51 provider reads Jet 3; this file simply has no quest table";
}
