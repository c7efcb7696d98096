#include "queststore.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <thread>

using namespace virn;
using virn::testing::errorOf;
using virn::testing::TempQuestDir;

namespace {

const QString kThreeRooms =
    QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, thing) VALUES "
                   "('Один', 'история 1', 'a', 'b', 'c', 'd', 't1'),"
                   "('Два', 'история 2', 'a', 'b', 'c', 'd', 't2'),"
                   "('Три', NULL, 'a', 'b', 'c', 'd', '');");

QString capt(QuestStore& store)
{
    return store.FieldValue(QStringLiteral("capt")).value_or(QStringLiteral("<null>"));
}

} // namespace

TEST(QuestStore, OpensOnRoomOneAndMovesPastEitherEnd)
{
    TempQuestDir dir;
    dir.createQuest(kThreeRooms);
    QuestStore store;
    store.Open(QuestStore::kConnection40);
    EXPECT_FALSE(store.Bof());
    EXPECT_FALSE(store.Eof());
    EXPECT_EQ(capt(store), "Один");

    store.Move(2);
    EXPECT_EQ(capt(store), "Три");
    EXPECT_EQ(store.FieldValue("hist"), std::nullopt); // a null is handed over as null
    EXPECT_EQ(store.FieldValue("thing"), QString());   // and an empty text as empty text

    store.MoveFirst();
    store.Move(5); // beyond the last room: EOF, no error
    EXPECT_TRUE(store.Eof());
    EXPECT_EQ(errorOf([&] { store.Move(1); }), err::kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { store.FieldValue("capt"); }), err::kNoCurrentRecord);
    store.Move(-1); // back from EOF onto the last room
    EXPECT_EQ(capt(store), "Три");

    store.MoveFirst();
    store.Move(-1); // room 0: BOF, no error until a field is read
    EXPECT_TRUE(store.Bof());
    EXPECT_EQ(errorOf([&] { store.FieldValue("hist"); }), err::kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { store.Move(-1); }), err::kNoCurrentRecord);
    store.MoveFirst();
    store.Move(-32769); // the farthest a script can ask for
    EXPECT_TRUE(store.Bof());
    store.Close();
}

TEST(QuestStore, EmptyTableIsBofAndEofAndMoveFirstFails)
{
    TempQuestDir dir;
    dir.createQuest();
    QuestStore store;
    store.Open(QuestStore::kConnection40);
    EXPECT_TRUE(store.Bof());
    EXPECT_TRUE(store.Eof());
    EXPECT_EQ(errorOf([&] { store.MoveFirst(); }), err::kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { store.Move(1); }), err::kNoCurrentRecord);
}

TEST(QuestStore, KeysetFixedAtOpenWhileFieldsAreReadLive)
{
    TempQuestDir dir;
    dir.createQuest(kThreeRooms);
    QuestStore store;
    store.Open(QuestStore::kConnection40);

    dir.execute("INSERT INTO virn (capt) VALUES ('Новая');"
                "UPDATE virn SET capt = 'Два (правка)' WHERE capt = 'Два';"
                "DELETE FROM virn WHERE capt = 'Три';");

    store.Move(1);
    EXPECT_EQ(capt(store), "Два (правка)") << "a change to an existing room shows at once";
    store.Move(1);
    EXPECT_EQ(errorOf([&] { store.FieldValue("capt"); }), err::kNoCurrentRecord)
        << "a room deleted meanwhile has no current record";
    store.Move(1);
    EXPECT_TRUE(store.Eof()) << "a room added after opening is not seen";

    store.Open(QuestStore::kConnection40); // a new Open sees the table as it is now
    store.Move(2);
    EXPECT_EQ(capt(store), "Новая");
}

TEST(QuestStore, OpeningErrorsHaveTheirOwnNumbers)
{
    TempQuestDir dir;
    QuestStore store;
    EXPECT_EQ(errorOf([&] { store.Open(QuestStore::kConnection40); }), err::kFileNotFound);

    QFile text(dir.filePath());
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("не квест\n");
    text.close();
    EXPECT_EQ(errorOf([&] { store.Open(QuestStore::kConnection40); }), err::kUnrecognizedFormat);
    QFile::remove(dir.filePath());

    {
        SQLite::Database other(dir.filePath().toStdString(),
                               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE rooms (ID INTEGER PRIMARY KEY)");
    }
    EXPECT_EQ(errorOf([&] { store.Open(QuestStore::kConnection40); }), err::kTableNotFound);

    const struct
    {
        const char* name;
        QString connection;
    } badProviders[] = {
        {"unknown provider", "Provider=SQLOLEDB;Data Source=data.mdb"},
        {"no provider", "Data Source=data.mdb"},
    };
    for (const auto& c : badProviders)
        EXPECT_EQ(errorOf([&] { store.Open(c.connection); }), err::kProviderNotFound) << c.name;
}

TEST(QuestStore, ConnectionTextKeysAreCaseInsensitiveAndUnknownOnesIgnored)
{
    TempQuestDir dir;
    dir.createQuest(kThreeRooms);
    QuestStore store;
    store.Open("provider = microsoft.jet.oledb.4.0 ; DATA SOURCE=data.mdb;User ID=Admin;Foo=bar");
    EXPECT_EQ(capt(store), "Один");
}

TEST(QuestStore, ReadsLeaveNothingBehindAndWaitForAWriter)
{
    TempQuestDir dir;
    dir.createQuest(kThreeRooms);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    const QByteArray bytes = [&] {
        QFile f(dir.filePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    QuestStore store;
    store.Open(QuestStore::kConnection40);

    // Another program holds the write lock for a moment; the read waits instead of failing.
    SQLite::Database writer(dir.filePath().toStdString(), SQLite::OPEN_READWRITE);
    writer.exec("BEGIN EXCLUSIVE");
    writer.exec("UPDATE virn SET capt = 'Один*' WHERE ID = 1");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.exec("COMMIT");
    });
    EXPECT_EQ(capt(store), "Один*");
    release.join();
    writer.exec("UPDATE virn SET capt = 'Один' WHERE ID = 1");

    store.Move(1);
    EXPECT_EQ(capt(store), "Два");
    store.Close();

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no journal or lock file left";
    QFile f(dir.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().size(), bytes.size());
}
