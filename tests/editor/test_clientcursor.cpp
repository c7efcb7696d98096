// The data layer of the editor: the client-side cursor over a quest file and its writes.
#include "clientcursor.h"
#include "connectionstring.h"
#include "datacontrol.h"
#include "editortesting.h"
#include "heldlock.h"
#include "lockrefusals.h"
#include "oddfiles.h"
#include "questtable.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

using namespace virn;
using namespace virn::editor;
using virn::testing::errorOf;
using virn::testing::fieldInFile;
using virn::testing::fileBytes;
using virn::testing::roomsInFile;
using virn::testing::roomsSql;
using virn::testing::TempQuestDir;
using virn::testing::writeFile;

namespace {

// Builds the editor's data layer as the editor does: a ClientCursor over a RoomTable for the
// connection text and DataControl's record source. Tests that expect opening to fail call it
// inside errorOf.
std::unique_ptr<ClientCursor>
openCursor(const QString& connection = DataControl::kDefaultConnectionString)
{
    return std::make_unique<ClientCursor>(
        std::make_unique<RoomTable>(connection, DataControl::kRecordSource));
}

// A null field reads as "<null>", so that a null and an empty text give different results in
// comparisons and failure messages.
QString text(const ClientCursor& cursor, const char* field)
{
    return cursor.value(QLatin1String(field)).value_or(QStringLiteral("<null>"));
}

} // namespace

// The rows are inserted with IDs 30, 10, 20 and must come back as 10, 20, 30. The expected field
// names are in case-insensitive alphabetical order, with hist before ID, not in the table's column
// order.
TEST(ClientCursor, HoldsEveryRowOfTheRecordSourceInRoomOrder)
{
    TempQuestDir dir;
    // Keys out of insertion order: rooms follow the key (rowid), as in the player.
    dir.createQuest("INSERT INTO virn (ID, capt, hist) VALUES (30, 'Третья', 'x');"
                    "INSERT INTO virn (ID, capt, hist) VALUES (10, 'Первая', NULL);"
                    "INSERT INTO virn (ID, capt, hist) VALUES (20, 'Вторая', '');");
    auto cursor = openCursor();
    EXPECT_EQ(cursor->fieldNames(),
              QString("capt,d1,d2,d3,d4,dthing,hist,ID,q1,q2,q3,q4,thing").split(QLatin1Char(',')));
    ASSERT_EQ(cursor->RecordCount(), 3);
    EXPECT_EQ(cursor->AbsolutePosition(), 1);
    EXPECT_EQ(text(*cursor, "capt"), "Первая");
    EXPECT_EQ(text(*cursor, "ID"), "10");
    EXPECT_EQ(text(*cursor, "hist"), "<null>") << "a null stays a null until it is written";
    cursor->MoveNext();
    EXPECT_EQ(text(*cursor, "capt"), "Вторая");
    EXPECT_EQ(text(*cursor, "hist"), "");
    // A field name that the table lacks is an error, not a null.
    EXPECT_EQ(errorOf([&] { cursor->value("nosuchfield"); }), err::kItemNotFound);
}

// The steps run in order on one cursor for as long as the room count stays the same. Positions are
// the row number, -1 for no row, -2 before the first row and -3 behind the last. For example, with
// 3 rooms, Previous from row 1 gives -2, and a second Previous fails with kNoCurrentRecord,
// staying at -2.
TEST(ClientCursor, MovesAndPositionCodes)
{
    enum Op
    {
        First,
        Previous,
        Next,
        Last,
        Add,
    };
    const struct
    {
        const char* name;
        int rooms;
        Op op;
        int position;
        int error;
    } steps[] = {
        {"last", 3, Last, 3, 0},
        {"first", 3, First, 1, 0},
        {"before the first row", 3, Previous, -2, 0},
        {"nothing lies before BOF", 3, Previous, -2, err::kNoCurrentRecord},
        {"back onto room 1", 3, Next, 1, 0},
        {"last", 3, Last, 3, 0},
        {"behind the last row", 3, Next, -3, 0},
        {"nothing lies behind EOF", 3, Next, -3, err::kNoCurrentRecord},
        {"back onto the last", 3, Previous, 3, 0},
        {"empty: next fails", 0, Next, -1, err::kNoCurrentRecord},
        {"empty: previous fails", 0, Previous, -1, err::kNoCurrentRecord},
        {"empty: first stays", 0, First, -1, 0},
        {"empty: last stays", 0, Last, -1, 0},
        {"empty: a new row is row 1", 0, Add, 1, 0},
    };
    // The count starts at -1, which no step uses, so the first step always builds a file and a
    // cursor.
    int rooms = -1;
    std::unique_ptr<TempQuestDir> dir;
    std::unique_ptr<ClientCursor> cursor;
    for (const auto& step : steps) {
        if (step.rooms != rooms) {
            // The old cursor is released before the next assignment destroys the old folder. The
            // cursor therefore goes before the folder that holds its file.
            cursor.reset();
            dir = std::make_unique<TempQuestDir>();
            dir->createQuest(roomsSql(step.rooms));
            cursor = openCursor();
            rooms = step.rooms;
            EXPECT_EQ(cursor->AbsolutePosition(), rooms ? 1 : -1) << "at opening";
            EXPECT_EQ(cursor->Bof() && cursor->Eof(), rooms == 0) << "at opening";
        }
        // errorOf gives 0 when the call raised nothing, which the steps with error 0 rely on.
        const int error = errorOf([&] {
            switch (step.op) {
            case First:
                cursor->MoveFirst();
                break;
            case Previous:
                cursor->MovePrevious();
                break;
            case Next:
                cursor->MoveNext();
                break;
            case Last:
                cursor->MoveLast();
                break;
            case Add:
                cursor->AddNew();
                break;
            }
        });
        EXPECT_EQ(error, step.error) << step.name;
        EXPECT_EQ(cursor->AbsolutePosition(), step.position) << step.name;
        // BOF holds exactly when the cursor is before the first row or the table is empty. EOF is
        // the same for behind the last row.
        EXPECT_EQ(cursor->Bof(), step.position == -2 || cursor->RecordCount() == 0) << step.name;
        EXPECT_EQ(cursor->Eof(), step.position == -3 || cursor->RecordCount() == 0) << step.name;
    }
}

// Changes stay in the cursor until it leaves the row. The move then writes them, clears the
// pending state and emits moved once, naming MoveNext as the reason.
TEST(ClientCursor, APendingChangeIsWrittenWhenTheCursorLeavesItsRow)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(2));
    auto cursor = openCursor();
    QSignalSpy moves(cursor.get(), &ClientCursor::moved);

    cursor->setValue("capt", "Прихожая");
    EXPECT_TRUE(cursor->hasPendingChanges());
    EXPECT_EQ(text(*cursor, "capt"), "Прихожая");
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Комната 1") << "not written yet";

    cursor->MoveNext();
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Прихожая");
    EXPECT_FALSE(cursor->hasPendingChanges());
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).value<EventReason>(), EventReason::MoveNext);

    // Typing a field back to the text that was read is no change.
    cursor->setValue("capt", "Другое");
    // Pending state is judged against the text that was read, not the previous value. Setting
    // "Другое" and then "Комната 2" leaves no change.
    cursor->setValue("capt", "Комната 2");
    EXPECT_FALSE(cursor->hasPendingChanges());
    EXPECT_EQ(errorOf([&] { cursor->setValue("ID", "7"); }), err::kFieldNotUpdatable)
        << "the key is the file's";
}

// The existing row has only capt set and nulls elsewhere. Once written, every field but ID holds
// empty text. A new row written with nothing set holds empty text in every field but ID.
TEST(ClientCursor, EveryFieldOfAWrittenRowIsTextNeverNull)
{
    TempQuestDir dir;
    dir.createQuest("INSERT INTO virn (capt) VALUES ('Только заголовок');");
    auto cursor = openCursor();
    cursor->setValue("capt", "Заголовок");
    cursor->UpdateBatch(Affect::All);

    cursor->AddNew();
    // The new row is placed after the last existing row, so with one room it is row 2.
    EXPECT_EQ(cursor->AbsolutePosition(), 2);
    EXPECT_EQ(text(*cursor, "ID"), "<null>") << "the file gives the key when the row is written";
    cursor->UpdateBatch(Affect::All);
    cursor->UpdateBatch(Affect::All); // should do nothing: the new row is written once

    // Two rooms prove that the second UpdateBatch did not insert the new row again.
    const auto rooms = roomsInFile(dir.filePath());
    ASSERT_EQ(rooms.size(), 2u);
    for (const auto& [field, value] : rooms[0]) {
        if (field != "ID" && field != "capt") {
            EXPECT_EQ(value, std::optional<QString>(QString())) << field.toStdString();
        }
    }
    EXPECT_EQ(rooms[0].at("capt"), "Заголовок");
    for (const auto& [field, value] : rooms[1]) {
        if (field != "ID") {
            EXPECT_EQ(value, std::optional<QString>(QString())) << field.toStdString();
        }
    }
    // After the write the cursor shows the key that the file assigned.
    EXPECT_EQ(text(*cursor, "ID"), rooms[1].at("ID").value());
}

// Delete removes the row from the file at once, but the cursor stays on the gap at position -1. It
// is not at EOF, and reading or deleting again fails until a move.
TEST(ClientCursor, DeleteStaysOnTheDeletedRowUntilTheNextMove)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(3));
    auto cursor = openCursor();
    cursor->MoveNext();
    cursor->Delete(Affect::Current);
    EXPECT_EQ(cursor->AbsolutePosition(), -1);
    EXPECT_FALSE(cursor->Eof());
    EXPECT_EQ(errorOf([&] { cursor->value("capt"); }), err::kNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { cursor->Delete(Affect::Current); }), err::kNoCurrentRecord);
    ASSERT_EQ(roomsInFile(dir.filePath()).size(), 2u);
    // The rows close up: the former room 3 is now room 2 in the file.
    EXPECT_EQ(fieldInFile(dir.filePath(), 2, "capt"), "Комната 3");

    // Moving on from the gap lands on the row that followed the deleted one, now row 2.
    cursor->MoveNext();
    EXPECT_EQ(cursor->AbsolutePosition(), 2);
    EXPECT_EQ(text(*cursor, "capt"), "Комната 3");

    // A new row that was never written leaves the file alone.
    cursor->AddNew();
    cursor->Delete(Affect::Current);
    EXPECT_EQ(roomsInFile(dir.filePath()).size(), 2u);
    // Only Affect::Current is accepted for Delete.
    EXPECT_EQ(errorOf([&] { cursor->Delete(Affect::All); }), err::kInvalidArgument);
}

// Each case starts from a fresh file of two rooms. In room 1, capt is "Комната 1" and d1 is "% 2",
// because roomsSql gives room i the d1 "% " followed by i % count + 1. Another program changes the
// file, the cursor acts, and a conflict must leave the file as the other program left it. A second
// try, after the author has been told, goes through and overwrites only the fields the author
// changed.
TEST(ClientCursor, OptimisticLockingNeverOverwritesAnotherProgramsChange)
{
    enum Action
    {
        Update,
        LeaveRow,
        Delete,
    };
    const struct
    {
        const char* name;
        const char* other; // what another program does after the cursor read the rows
        Action action;
        int firstError;
        const char* afterFirst;  // room 1's capt and d1 in the file after the first try
        const char* afterSecond; // ... after the author tries again
        int roomsAfterSecond;
    } cases[] = {
        {"nobody else wrote", "", Update, 0, "Наше|% 2", "Наше|% 2", 2},
        {"the same field changed", "UPDATE virn SET capt = 'Чужое' WHERE ID = 1", Update,
         err::kRecordChanged, "Чужое|% 2", "Наше|% 2", 2},
        {"another field changed: it survives the second try",
         "UPDATE virn SET d1 = '% 9' WHERE ID = 1", Update, err::kRecordChanged, "Комната 1|% 9",
         "Наше|% 9", 2},
        {"a change met when leaving the row", "UPDATE virn SET d1 = '% 9' WHERE ID = 1", LeaveRow,
         err::kRecordChanged, "Комната 1|% 9", "Наше|% 9", 2},
        {"the row deleted: the second try adds it anew", "DELETE FROM virn WHERE ID = 1", Update,
         err::kRecordChanged, "Комната 2|% 1", "Комната 2|% 1", 2},
        {"deleting a changed row", "UPDATE virn SET capt = 'Чужое' WHERE ID = 1", Delete,
         err::kRecordChanged, "Чужое|% 2", "Комната 2|% 1", 1},
        {"deleting a row deleted already", "DELETE FROM virn WHERE ID = 1", Delete, 0,
         "Комната 2|% 1", "Комната 2|% 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        dir.createQuest(roomsSql(2));
        auto cursor = openCursor();
        // Delete cases change nothing, so that the only change at stake is the other program's.
        if (c.action != Delete)
            cursor->setValue("capt", "Наше");
        // An empty text means no other program writes.
        if (*c.other)
            dir.execute(c.other);
        const auto act = [&] {
            switch (c.action) {
            case Update:
                cursor->UpdateBatch(Affect::All);
                break;
            case LeaveRow:
                cursor->MoveNext();
                break;
            case Delete:
                cursor->Delete(Affect::Current);
                break;
            }
        };
        const auto room1 = [&] {
            // capt and d1 are joined with "|". One string then shows both the author's field and a
            // field only the other program touches.
            return fieldInFile(dir.filePath(), 1, "capt") + "|" +
                   fieldInFile(dir.filePath(), 1, "d1");
        };
        const int first = errorOf(act);
        EXPECT_EQ(first, c.firstError);
        EXPECT_EQ(room1(), c.afterFirst);
        // After a conflict the cursor keeps its row and its pending text, so the same act can be
        // repeated.
        if (first != 0) {
            EXPECT_EQ(cursor->AbsolutePosition(), 1) << "a failed write does not move";
            if (c.action != Delete) {
                EXPECT_EQ(text(*cursor, "capt"), "Наше") << "the pending change is kept";
            }
            EXPECT_EQ(errorOf(act), 0) << "the second try, after being told";
        }
        // When the row was deleted by the other program, the second update inserts the author's
        // row anew, so room 1 becomes "Комната 2|% 1" and there are still two rooms.
        EXPECT_EQ(roomsInFile(dir.filePath()).size(), std::size_t(c.roomsAfterSecond));
        EXPECT_EQ(room1(), c.afterSecond);
    }
}

TEST(ClientCursor, WritesWhileThePlayerHasTheFileOpen)
{
    // Held for the whole test, so that refusals met by the write can be counted.
    const virn::testing::LockRefusals refusals;
    TempQuestDir dir;
    dir.createQuest(roomsSql(2));
    auto cursor = openCursor();
    // The player opens the file read-only and reads a field at a time.
    SQLite::Database player(QFile::encodeName(dir.filePath()).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement read(player, "SELECT capt FROM virn WHERE ID = 1");

    // Between two of the player's reads the file is free: the write goes through at once.
    cursor->setValue("capt", "Первая правка");
    cursor->UpdateBatch(Affect::All);
    // The statement has stepped but not been reset. In SQLite's rollback-journal mode an
    // unfinished read keeps a shared lock, which blocks any writer's commit.
    ASSERT_TRUE(read.executeStep());
    EXPECT_EQ(read.getColumn(0).getString(), "Первая правка") << "the player sees the change";

    // While a read is under way the write waits for it, and fails in the end, leaving the file
    // and the pending change as they were. How long it waits is measured in
    // bench/editor/writeswhileread.cpp.
    cursor->setValue("capt", "Вторая правка");
    // The write gives up with kFileLocked, changing neither the file nor the cursor's pending
    // text.
    EXPECT_EQ(errorOf([&] { cursor->UpdateBatch(Affect::All); }), err::kFileLocked);
    // Resetting the statement ends the read and releases its lock.
    read.reset();
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Первая правка");
    EXPECT_EQ(text(*cursor, "capt"), "Вторая правка");

    // A read that ends while the write waits lets it through: the write returns only after
    // the read has ended.
    ASSERT_TRUE(read.executeStep());
    std::atomic<bool> readEnded = false;
    const int refusedBefore = refusals.count();
    // The thread waits until a refusal beyond refusedBefore has been counted, which is the write
    // meeting the lock. It then sets readEnded and ends the read. A write that returned before
    // then finds readEnded false.
    std::thread reader([&read, &readEnded, &refusals, refusedBefore] {
        EXPECT_TRUE(refusals.waitBeyond(refusedBefore)) << "the write never found the file read";
        readEnded = true;
        read.reset();
    });
    EXPECT_EQ(errorOf([&] { cursor->UpdateBatch(Affect::All); }), 0);
    EXPECT_TRUE(readEnded) << "the write went through only once the read had ended";
    reader.join();
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Вторая правка");

    // The file stays in the rollback journal mode, and no journal is left behind.
    SQLite::Statement mode(player, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.executeStep());
    EXPECT_EQ(mode.getColumn(0).getString(), "delete");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("data.mdb-wal")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("data.mdb-journal")));
}

// Each case names what lies at data.mdb and what opening must do. With no file, an empty SQLite
// quest is made. A text file or a database without the virn table raises an error and stays byte
// for byte. An unknown provider or a read-only connection must create no file.
TEST(RoomTable, OpeningTheFileThatTheConnectionTextNames)
{
    const QString notAQuest = QStringLiteral("Это не квест.\n");
    const struct
    {
        const char* name;
        const char* connection; // the stored text unless given
        const char* setup;      // "text", "other table", or nothing
        int error;
        bool fileAfterwards;
    } cases[] = {
        {"no file: an empty quest is made", nullptr, "", 0, true},
        {"a text file is not overwritten", nullptr, "text", err::kUnrecognizedFormat, true},
        {"a database without the table is left alone", nullptr, "other table", err::kTableNotFound,
         true},
        {"an unknown provider", "Provider=Foo;Data Source=data.mdb", "", err::kProviderNotFound,
         false},
        {"reading only makes no file",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;"
         "Mode=Read",
         "", err::kFileNotFound, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        if (QByteArray(c.setup) == "text") {
            writeFile(dir.filePath(), notAQuest.toUtf8());
        } else if (QByteArray(c.setup) == "other table") {
            SQLite::Database db(QFile::encodeName(dir.filePath()).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE other (x TEXT)");
        }
        // The bytes are empty when there is no file, and the byte comparison further down is then
        // skipped.
        const QByteArray before = fileBytes(dir.filePath());
        const QString connection =
            c.connection ? QString::fromUtf8(c.connection) : DataControl::kDefaultConnectionString;
        std::unique_ptr<ClientCursor> cursor;
        EXPECT_EQ(errorOf([&] { cursor = openCursor(connection); }), c.error);
        EXPECT_EQ(QFileInfo::exists(dir.filePath()), c.fileAfterwards);
        if (c.error == 0) {
            EXPECT_EQ(questtable::detectFormat(dir.filePath()), questtable::FileFormat::Sqlite);
            EXPECT_EQ(cursor->RecordCount(), 0);
        } else if (!before.isEmpty()) {
            EXPECT_EQ(fileBytes(dir.filePath()), before);
        }
    }
}

TEST(RoomTable, AReadOnlyConnectionRefusesToWrite)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    // Mode=Read in the connection text opens the table read-only. The change is accepted in the
    // cursor, but the write is refused with kReadOnly.
    auto cursor = openCursor("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;Mode=Read");
    cursor->setValue("capt", "Правка");
    EXPECT_EQ(errorOf([&] { cursor->UpdateBatch(Affect::All); }), err::kReadOnly);
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Комната 1");
}

TEST(ClientCursor, AnOlderFormatFileIsConvertedBeforeTheFirstWrite)
{
    TempQuestDir dir;
    const QString fixture = virn::testing::fixtureDir() + "/legacy/legacy-jet4.mdb";
    ASSERT_TRUE(QFile::copy(fixture, dir.filePath()));
    // The copy is made writable by its owner, so the conversion can replace it.
    QFile::setPermissions(dir.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = fileBytes(dir.filePath());

    // The older-format file is read as it is. Nothing is converted until the first write.
    auto cursor = openCursor();
    QSignalSpy converted(cursor.get(), &ClientCursor::converted);
    ASSERT_EQ(cursor->RecordCount(), 5);
    EXPECT_EQ(text(*cursor, "capt"), "Начало") << "rooms in the file's own order";
    cursor->MoveNext();
    EXPECT_EQ(text(*cursor, "capt"), "Дом");
    cursor->setValue("capt", "Большой дом");
    // This first write converts the file to SQLite and emits converted once, with the path of a
    // backup beside it.
    cursor->MoveNext(); // leaving the row writes it: the first write
    EXPECT_EQ(cursor->AbsolutePosition(), 3);
    EXPECT_EQ(text(*cursor, "capt"), "<null>");

    ASSERT_EQ(converted.count(), 1);
    const QString backup = converted.at(0).at(0).toString();
    EXPECT_EQ(QFileInfo(backup).fileName(), "data.mdb.jet");
    EXPECT_EQ(fileBytes(backup), original) << "the original is kept whole";
    EXPECT_EQ(questtable::detectFormat(dir.filePath()), questtable::FileFormat::Sqlite);
    const auto rooms = roomsInFile(dir.filePath());
    ASSERT_EQ(rooms.size(), 5u);
    EXPECT_EQ(rooms[0].at("capt"), "Начало");
    EXPECT_EQ(rooms[1].at("capt"), "Большой дом");
    // Only rows that were written get empty text for nulls, so room 3 keeps the null it had in the
    // older file.
    EXPECT_EQ(rooms[2].at("capt"), std::nullopt) << "a row not written keeps its null";
    EXPECT_EQ(rooms[4].at("capt"), "Пустая история");

    // A write to the converted file emits no second signal. Room 3's hist shows that the
    // conversion carried the other fields over.
    cursor->setValue("capt", "Машина");
    cursor->UpdateBatch(Affect::All);
    EXPECT_EQ(converted.count(), 1) << "told once";
    EXPECT_EQ(fieldInFile(dir.filePath(), 3, "capt"), "Машина");
    EXPECT_EQ(fieldInFile(dir.filePath(), 3, "hist"), "Машина не заводится.");
}

namespace {

// Makes data.mdb with `schema` (a quest table written by another tool) and runs `sql` on it.
void createForeignQuest(const TempQuestDir& dir, const char* schema, const char* sql = "")
{
    SQLite::Database db(QFile::encodeName(dir.filePath()).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(schema);
    db.exec(sql);
}

// What the file holds in `field` of every row, as SQL shows it: its type and bytes in hex.
std::vector<std::string> storedBytes(const QString& path, const char* field)
{
    // typeof and hex show the storage class and the raw bytes, so a value that is not valid UTF-8,
    // a number or a blob is compared exactly, without a QString conversion.
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement all(db, std::string("SELECT typeof(") + field + ") || ':' || hex(" + field +
                                  ") FROM virn ORDER BY rowid");
    std::vector<std::string> result;
    while (all.executeStep())
        result.push_back(all.getColumn(0).getString());
    return result;
}

// ID is a plain INTEGER and not the primary key, so several rows may share an ID, and only
// SQLite's rowid tells them apart.
const char* const kTableWithoutKey =
    "CREATE TABLE virn (ID INTEGER, capt TEXT, hist TEXT, q1 TEXT, q2 TEXT, q3 TEXT, q4 TEXT, "
    "d1 TEXT, d2 TEXT, d3 TEXT, d4 TEXT, thing TEXT, dthing TEXT)";

} // namespace

TEST(RoomTable, ANameThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    using virn::testing::OddFile;
    // The same check runs with both connection texts.
    for (const QString& connection :
         {DataControl::kDefaultConnectionString,
          QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;"
                         "Data Source=data.mdb")}) {
        for (const OddFile kind : {OddFile::Fifo, OddFile::LinkToFifo, OddFile::Folder}) {
            SCOPED_TRACE(virn::testing::oddFileName(kind));
            TempQuestDir dir;
            ASSERT_TRUE(virn::testing::makeOddFile(kind, dir.filePath()));
            const QString fifo = virn::testing::oddFileFifo(kind, dir.filePath());
            // Opening a FIFO for reading can block until a writer appears, so the expected error
            // must arrive within five seconds.
            EXPECT_EQ(virn::testing::errorWithin(std::chrono::seconds(5), fifo,
                                                 [&] { openCursor(connection); }),
                      std::optional<int>(err::kUnrecognizedFormat));
            // The odd name is neither read as a quest nor replaced by a new regular file.
            EXPECT_FALSE(QFileInfo(dir.filePath()).isFile()) << "nothing took its place";
        }
    }
}

TEST(RoomTable, ALinkToAMissingFileIsNeverReplacedByANewQuest)
{
    const struct
    {
        const char* name;
        const char* target;
    } cases[] = {
        {"into a missing folder", "gone/quest.mdb"},
        {"beside it", "quest.mdb"},
    };
    // Both connection texts: the editor tries the second after the first has failed.
    for (const QString& connection :
         {DataControl::kDefaultConnectionString,
          QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;"
                         "Data Source=data.mdb")}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            TempQuestDir dir;
            // A relative target resolves against the link's own folder, so both targets lie inside
            // the temporary folder.
            ASSERT_EQ(::symlink(c.target, QFile::encodeName(dir.filePath()).constData()), 0);
            QString description;
            try {
                openCursor(connection);
                ADD_FAILURE() << "a quest was opened";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.number(), err::kFileNotFound);
                description = e.description();
            }
            EXPECT_EQ(description, QStringLiteral("Не удается найти файл «data.mdb»: это ссылка "
                                                  "на файл, которого нет."));
            EXPECT_TRUE(QFileInfo(dir.filePath()).isSymLink()) << "the link is still there";
            // The link must still point to the same target, and nothing may be created there.
            EXPECT_EQ(QFile::symLinkTarget(dir.filePath()), dir.filePath(c.target));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.target))) << "nothing made there";
        }
    }
}

TEST(RoomTable, AFieldThatTheTableLacksIsTheUnknownFieldError)
{
    TempQuestDir dir;
    // The table lacks most quest fields. Opening must fail with kItemNotFound and leave the file
    // as it was.
    createForeignQuest(dir, "CREATE TABLE virn (ID INTEGER PRIMARY KEY, capt TEXT, hist TEXT)",
                       "INSERT INTO virn (capt, hist) VALUES ('Зал', 'Тихо.')");
    const QByteArray before = fileBytes(dir.filePath());
    EXPECT_EQ(errorOf([] { openCursor(); }), err::kItemNotFound);
    EXPECT_EQ(fileBytes(dir.filePath()), before);
}

TEST(ClientCursor, AWriteChangesOnlyTheFieldsTheAuthorChanged)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    // Another tool stored bytes that are no UTF-8, a number and a blob in fields of the room.
    dir.execute("UPDATE virn SET hist = CAST(X'D09AFF41C328' AS TEXT), d2 = 42, "
                "dthing = X'00FF', q4 = NULL WHERE ID = 1");
    const auto hist = storedBytes(dir.filePath(), "hist");
    const auto d2 = storedBytes(dir.filePath(), "d2");
    const auto dthing = storedBytes(dir.filePath(), "dthing");

    auto cursor = openCursor();
    cursor->setValue("capt", "Зал");
    cursor->UpdateBatch(Affect::All);
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Зал");
    // Only capt was changed, so only capt is written. The other values keep their storage class
    // and bytes.
    EXPECT_EQ(storedBytes(dir.filePath(), "hist"), hist) << "untouched: byte for byte";
    EXPECT_EQ(storedBytes(dir.filePath(), "d2"), d2);
    EXPECT_EQ(storedBytes(dir.filePath(), "dthing"), dthing);
    // The null q4 still becomes empty text, as nulls do whenever a row is written.
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "q4"), "") << "a null never touched becomes text";

    // The cursor knows what the file holds now: a second write is no conflict.
    cursor->setValue("q1", "Назад");
    EXPECT_EQ(errorOf([&] { cursor->UpdateBatch(Affect::All); }), 0);
    EXPECT_EQ(storedBytes(dir.filePath(), "hist"), hist);
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "q1"), "Назад");
}

TEST(ClientCursor, RowsSharingAnIdAreToldApartByTheirOwnKey)
{
    TempQuestDir dir;
    // Three rows share ID 1, so a write that picks its row by ID would reach all three.
    createForeignQuest(dir, kTableWithoutKey,
                       "INSERT INTO virn (ID, capt, hist) VALUES (1, 'Первая', 'а'), "
                       "(1, 'Вторая', 'б'), (1, 'Третья', 'в')");
    auto cursor = openCursor();
    ASSERT_EQ(cursor->RecordCount(), 3);
    cursor->MoveNext();
    cursor->setValue("capt", "Вторая*");
    EXPECT_EQ(errorOf([&] { cursor->UpdateBatch(Affect::All); }), 0);
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Первая");
    EXPECT_EQ(fieldInFile(dir.filePath(), 2, "capt"), "Вторая*");
    EXPECT_EQ(fieldInFile(dir.filePath(), 3, "capt"), "Третья");

    // Deleting the current row removes only that row, and the row after it moves up to room 2.
    EXPECT_EQ(errorOf([&] { cursor->Delete(Affect::Current); }), 0);
    ASSERT_EQ(roomsInFile(dir.filePath()).size(), 2u);
    EXPECT_EQ(fieldInFile(dir.filePath(), 1, "capt"), "Первая");
    EXPECT_EQ(fieldInFile(dir.filePath(), 2, "capt"), "Третья");

    // A new row of such a table gets the key the file gives; its ID stays as the file has it.
    cursor->AddNew();
    cursor->setValue("capt", "Новая");
    EXPECT_EQ(errorOf([&] { cursor->UpdateBatch(Affect::All); }), 0);
    EXPECT_EQ(text(*cursor, "ID"), "<null>");
    // The second write updates the row inserted a moment ago rather than adding another, so the
    // file keeps three rooms.
    cursor->setValue("hist", "г");
    EXPECT_EQ(errorOf([&] { cursor->UpdateBatch(Affect::All); }), 0);
    EXPECT_EQ(fieldInFile(dir.filePath(), 3, "hist"), "г");
    EXPECT_EQ(roomsInFile(dir.filePath()).size(), 3u);
}

// A changed row and a deleted row both raise kRecordChanged. Only the description tells the author
// which of the two happened.
TEST(ClientCursor, WhatHappenedIsWhatTheAuthorIsTold)
{
    const struct
    {
        const char* name;
        const char* other; // what another program does after the cursor read the rows
        const char* description;
    } cases[] = {
        {"a row changed", "UPDATE virn SET capt = 'Чужое' WHERE ID = 1",
         "Запись была изменена другим пользователем после того, как была прочитана."},
        {"a row deleted", "DELETE FROM virn WHERE ID = 1",
         "Запись была удалена другим пользователем после того, как была прочитана."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        dir.createQuest(roomsSql(2));
        auto cursor = openCursor();
        cursor->setValue("capt", "Наше");
        dir.execute(c.other);
        try {
            cursor->UpdateBatch(Affect::All);
            ADD_FAILURE() << "the write went ahead";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), err::kRecordChanged);
            EXPECT_EQ(e.description(), QString::fromUtf8(c.description));
        }
    }
}

TEST(RoomTable, AFileLockedWhileTheEditorOpensItIsReportedAsSuch)
{
    TempQuestDir dir;
    dir.createQuest(roomsSql(1));
    // raisedWhileLocked runs the call while the file is locked and gives back the error raised.
    // Empty means opening got through and read the table.
    const auto error = virn::testing::raisedWhileLocked(dir.filePath(), [] { openCursor(); });
    ASSERT_TRUE(error) << "the table was read";
    EXPECT_EQ(error->number(), err::kFileLocked);
    EXPECT_EQ(error->description(), QStringLiteral("Не удается открыть файл «data.mdb»: он "
                                                   "заблокирован другой программой."));
}
