#include "heldlock.h"
#include "lockrefusals.h"
#include "oddfiles.h"
#include "questfile.h"
#include "questreading.h"
#include "queststore.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

    virn::testing::writeFile(dir.filePath(), "не квест\n");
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
    const virn::testing::LockRefusals refusals;
    TempQuestDir dir;
    dir.createQuest(kThreeRooms);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    const QByteArray bytes = virn::testing::fileBytes(dir.filePath());

    QuestStore store;
    store.Open(QuestStore::kConnection40);

    // Another program holds the write lock for a moment; the read waits instead of failing.
    // It commits once the store has been refused the file at least once, that is while the
    // store waits.
    SQLite::Database writer(dir.filePath().toStdString(), SQLite::OPEN_READWRITE);
    writer.exec("BEGIN EXCLUSIVE");
    writer.exec("UPDATE virn SET capt = 'Один*' WHERE ID = 1");
    std::thread release([&] {
        EXPECT_TRUE(refusals.waitBeyond(0)) << "the store never tried the locked file";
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

TEST(QuestStore, ANameThatIsNoRegularFileIsRefusedAtOnce)
{
    using virn::testing::OddFile;
    for (const OddFile kind : {OddFile::Fifo, OddFile::LinkToFifo, OddFile::Folder}) {
        SCOPED_TRACE(virn::testing::oddFileName(kind));
        TempQuestDir dir;
        ASSERT_TRUE(virn::testing::makeOddFile(kind, dir.filePath()));
        const QString fifo = virn::testing::oddFileFifo(kind, dir.filePath());
        QuestStore store;
        EXPECT_EQ(virn::testing::errorWithin(std::chrono::seconds(5), fifo,
                                             [&] { store.Open(QuestStore::kConnection40); }),
                  std::optional<int>(err::kUnrecognizedFormat));
    }
}

TEST(QuestStore, AFieldThatTheTableLacksIsTheUnknownFieldError)
{
    TempQuestDir dir;
    {
        SQLite::Database other(dir.filePath().toStdString(),
                               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE virn (ID INTEGER PRIMARY KEY, capt TEXT, hist TEXT, thing TEXT);"
                   "INSERT INTO virn (capt, hist, thing) VALUES ('Зал', 'Тихо.', 'non');");
    }
    QuestStore store;
    store.Open(QuestStore::kConnection40);
    const struct
    {
        const char* field;
        int error;
        const char* value;
    } reads[] = {
        {"capt", 0, "Зал"},
        {"HIST", 0, "Тихо."},
        {"q1", err::kItemNotFound, nullptr},
        {"d1", err::kItemNotFound, nullptr},
        {"dthing", err::kItemNotFound, nullptr},
        {"nosuchfield", err::kItemNotFound, nullptr},
        {"capt\" FROM virn --", err::kItemNotFound, nullptr},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.field);
        NullableText value;
        EXPECT_EQ(errorOf([&] { value = store.FieldValue(QString::fromUtf8(r.field)); }), r.error);
        if (r.value)
            EXPECT_EQ(value, QString::fromUtf8(r.value));
        else
            EXPECT_EQ(value, std::nullopt) << "never the field's name as its text";
    }
}

TEST(QuestStore, ALockedFileIsReportedInRussian)
{
    TempQuestDir dir;
    dir.createQuest(kThreeRooms);
    QuestStore store;
    store.Open(QuestStore::kConnection40);
    const auto error =
        virn::testing::raisedWhileLocked(dir.filePath(), [&] { store.FieldValue("capt"); });
    ASSERT_TRUE(error) << "the read did not fail";
    EXPECT_EQ(error->number(), err::kReadFailed);
    EXPECT_EQ(error->description(), QStringLiteral("Не удается прочитать файл «data.mdb»: он "
                                                   "заблокирован другой программой."));
}

namespace {

// A program writing the quest file in a child process that is killed with SIGKILL in the
// middle of its write: once `write` has run (in an open transaction, unless it commits), the
// child waits to be killed.
class KilledWriter
{
public:
    KilledWriter(const QString& path, const std::function<void(SQLite::Database&)>& write)
    {
        if (::pipe(m_go) != 0 || ::pipe(m_ready) != 0)
            return;
        // Forked before this process opens the file, so the child shares no connection state.
        m_pid = ::fork();
        if (m_pid == 0) {
            char byte = 0;
            if (::read(m_go[0], &byte, 1) != 1)
                ::_exit(1);
            try {
                // The connection stays open until the kill: closing it would end the write.
                SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
                write(db);
                if (::write(m_ready[1], "r", 1) != 1)
                    ::_exit(3);
                for (;;)
                    ::pause();
            } catch (...) {
                ::_exit(2);
            }
        }
    }
    ~KilledWriter()
    {
        if (m_pid > 0 && !m_killed) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : {m_go[0], m_go[1], m_ready[0], m_ready[1]})
            ::close(fd);
    }
    KilledWriter(const KilledWriter&) = delete;
    KilledWriter& operator=(const KilledWriter&) = delete;

    /// Lets the child write, waits until it has, and kills it; true when all of that happened.
    bool writeAndKill()
    {
        if (m_pid <= 0 || ::write(m_go[1], "g", 1) != 1)
            return false;
        pollfd ready{m_ready[0], POLLIN, 0};
        char byte = 0;
        if (::poll(&ready, 1, 20000) != 1 || ::read(m_ready[0], &byte, 1) != 1)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_killed = true;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    int m_go[2] = {-1, -1};
    int m_ready[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_killed = false;
};

std::vector<std::string> captions(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement all(db, "SELECT capt FROM virn ORDER BY rowid");
    std::vector<std::string> result;
    while (all.executeStep())
        result.push_back(all.getColumn(0).getString());
    return result;
}

} // namespace

TEST(QuestStore, AfterAWriterWasKilledMidWriteThePlayerReadsTheLastCommittedState)
{
    // A story long enough that rewriting a few hundred rooms cannot stay in a small page cache:
    // the writer then puts changed pages into the file itself before it commits.
    const std::string longStory(3000, 'x');
    const auto rewriteRooms = [&](SQLite::Database& db) {
        db.exec("PRAGMA cache_size = 10");
        db.exec("BEGIN");
        SQLite::Statement update(db, "UPDATE virn SET capt = 'Недописано', hist = ? WHERE ID = ?");
        for (int id = 1; id <= 300; ++id) {
            update.bind(1, longStory + std::to_string(id));
            update.bind(2, id);
            update.exec();
            update.reset();
        }
    };
    const struct
    {
        const char* name;
        std::function<void(SQLite::Database&)> write;
        bool fileChangedBeforeTheKill;
        bool committed;
        bool playerOpenDuringTheCrash;
    } cases[] = {
        {"killed with the change still in its memory",
         [](SQLite::Database& db) {
             db.exec("BEGIN");
             db.exec("UPDATE virn SET capt = 'Недописано' WHERE ID = 1");
             db.exec("INSERT INTO virn (capt) VALUES ('Недописано')");
         },
         false, false, false},
        {"killed after writing changed pages into the file", rewriteRooms, true, false, false},
        {"killed while the player was playing", rewriteRooms, true, false, true},
        {"killed after its commit",
         [](SQLite::Database& db) { db.exec("UPDATE virn SET capt = 'Записано' WHERE ID = 1"); },
         true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        QString rooms;
        for (int i = 1; i <= 300; ++i)
            rooms += QStringLiteral("%1('Комната %2', 'история')").arg(i == 1 ? "" : ",").arg(i);
        dir.createQuest("INSERT INTO virn (capt, hist) VALUES " + rooms + ";");
        const QByteArray committed = virn::testing::fileBytes(dir.filePath());
        const std::vector<std::string> before = captions(dir.filePath());

        KilledWriter writer(dir.filePath(), c.write);
        QuestStore store;
        if (c.playerOpenDuringTheCrash)
            store.Open(QuestStore::kConnection40);
        ASSERT_TRUE(writer.writeAndKill());
        EXPECT_EQ(virn::testing::fileBytes(dir.filePath()) != committed,
                  c.fileChangedBeforeTheKill);
        EXPECT_EQ(QFileInfo::exists(dir.filePath("data.mdb-journal")), !c.committed)
            << "the writer left its journal";

        if (!c.playerOpenDuringTheCrash)
            store.Open(QuestStore::kConnection40);
        store.MoveFirst();
        EXPECT_EQ(capt(store), c.committed ? "Записано" : "Комната 1");
        store.Move(299);
        EXPECT_EQ(capt(store), "Комната 300");
        store.Move(1);
        EXPECT_TRUE(store.Eof());
        store.Close();

        // A journal whose writer never reached the file is no unfinished write (its header is
        // still blank) and may stay for the next writer to drop; any other is rolled back.
        if (c.fileChangedBeforeTheKill) {
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("data.mdb-journal")));
        }
        if (!c.committed) {
            EXPECT_EQ(virn::testing::fileBytes(dir.filePath()), committed)
                << "the file is back to its last committed state, byte for byte";
            EXPECT_EQ(captions(dir.filePath()), before);
        }
    }
}

TEST(QuestStore, OpensOverTheRowsOfItsOpenerWithoutTheFile)
{
    // No quest file in the working directory: the rows come from the opener alone, here the
    // rows of a file elsewhere.
    TempQuestDir dir;
    dir.createQuest(kThreeRooms);
    const QString path = dir.filePath();
    const QTemporaryDir empty;
    const virn::testing::CurrentFolder elsewhere(empty.path());
    QStringList asked;
    QuestStore store;
    store.setRowOpener([&](const QString& connection) {
        asked << connection;
        if (connection == QuestStore::kConnection351)
            throw err::providerNotFound();
        return QuestFile::openPath(path).rows(QStringLiteral("virn"));
    });
    store.Open(QuestStore::kConnection40);
    EXPECT_EQ(capt(store), "Один");
    store.Move(2);
    EXPECT_EQ(capt(store), "Три");
    store.Move(1);
    EXPECT_TRUE(store.Eof());
    // A failing opener leaves the store closed, as a failing file does.
    EXPECT_EQ(errorOf([&] { store.Open(QuestStore::kConnection351); }), err::kProviderNotFound);
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(asked, (QStringList{QuestStore::kConnection40, QuestStore::kConnection351}));
}

// A tool names a file, not a connection: its path is taken whole, semicolons and "=" included,
// and the provider's checks are those of a connection text. The reading of a whole quest learns
// from the same reading what the player's store would raise at each opening.
TEST(QuestStore, OpensAFileByItsPathWhateverTheNameHolds)
{
    TempQuestDir dir(TempQuestDir::Entry::StayOut);
    dir.createQuest(kThreeRooms);
    const QString path = dir.path() + QStringLiteral("/a;Data Source=b;c.mdb");
    ASSERT_TRUE(QFile::rename(dir.filePath(), path));
    QuestStore store;
    store.openFile(providers::kJet351, path);
    EXPECT_EQ(capt(store), "Один");
    store.Move(2);
    EXPECT_EQ(store.position(), 2);
    EXPECT_EQ(errorOf([&] { store.openFile(QStringLiteral("SQLOLEDB"), path); }),
              err::kProviderNotFound);
    EXPECT_EQ(errorOf([&] { store.openFile(providers::kJet4, path + "x"); }), err::kFileNotFound);

    StoreOpenings openings;
    const Quest quest = readQuest(path, RoomSink(), Stories::PresenceOnly, &openings);
    ASSERT_EQ(quest.roomCount(), 3);
    EXPECT_EQ(quest.room(2).title(), "Два");
    EXPECT_FALSE(openings.at(QuestStore::kConnection40).has_value());
    EXPECT_FALSE(openings.at(QuestStore::kConnection351).has_value());
    providers::setAvailable(providers::kJet4, false);
    openings.clear();
    readQuest(path, RoomSink(), Stories::PresenceOnly, &openings);
    providers::setAvailable(providers::kJet4, true);
    ASSERT_TRUE(openings.at(QuestStore::kConnection40).has_value());
    EXPECT_EQ(openings.at(QuestStore::kConnection40)->number(), err::kProviderNotFound);
    EXPECT_FALSE(openings.at(QuestStore::kConnection351).has_value());
}
