/*
 * Tests the reader of Jet database files and the conversion of a Jet quest into the SQLite quest
 * file, using fixtures from the legacy folder and damaged copies of them. Rooms are compared as
 * maps from field name to optional text. These maps come from a fixture's JSON (expectedRooms),
 * from a table that was read (rooms), and from a converted file (sqliteRooms). Damage is made by
 * editing bytes in 4096-byte pages located with findPage, getInt and putInt. Other tests swap the
 * external reader program through jetfile::detail, with ReaderProgramGuard restoring it, and call
 * jetextract's column choice directly.
 */
#include "columnchoice.h"
#include "jetextract.h"
#include "jetextraction.h"
#include "jetfile.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "temporaryquestfile.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <malloc.h>
#include <unistd.h>

using namespace virn;
using virn::testing::fileBytes;
using virn::testing::TempQuestDir;
using virn::testing::writeFile;

namespace {

// A room as field name -> value; UTF-8 so that failures print readably.
using FieldsOfRoom = std::map<std::string, std::optional<std::string>>;

// Fixtures are looked up in the "legacy" subfolder of the shared fixture folder.
QString fixture(const QString& name)
{
    return virn::testing::fixtureDir() + QStringLiteral("/legacy/") + name;
}

// What a fixture's JSON lists under `table` (or, for a top-level array, the array itself).
std::vector<FieldsOfRoom> expectedRooms(const QString& jsonName, const QString& table = {})
{
    const QJsonDocument document = QJsonDocument::fromJson(fileBytes(fixture(jsonName)));
    // An empty table name reads the document as a top-level array; otherwise the array is taken
    // from the object's member of that name.
    const QJsonArray rows = table.isEmpty() ? document.array() : document.object()[table].toArray();
    std::vector<FieldsOfRoom> rooms;
    for (const auto& row : rows) {
        FieldsOfRoom room;
        const QJsonObject fields = row.toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // A JSON null keeps its key with no value. A number becomes the decimal text of its
            // integer value, so 42 gives "42" and matches the text the reader returns for integer
            // columns. Anything else is taken as a string. Keys missing from a JSON object stay
            // missing from the room.
            if (it->isNull())
                room[it.key().toStdString()] = std::nullopt;
            else if (it->isDouble())
                room[it.key().toStdString()] = QString::number(it->toInteger()).toStdString();
            else
                room[it.key().toStdString()] = it->toString().toStdString();
        }
        rooms.push_back(room);
    }
    return rooms;
}

// The table's rows as rooms, keeping only the fields in `only` when it is given.
std::vector<FieldsOfRoom> rooms(const jetfile::Table& table, const QStringList& only = {})
{
    std::vector<FieldsOfRoom> result;
    for (const auto& row : table.rows) {
        FieldsOfRoom room;
        // Columns and row cells share indices. A null cell becomes nullopt, so it compares equal
        // to a JSON null.
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            if (only.isEmpty() || only.contains(table.columns[i]))
                room[table.columns[i].toStdString()] =
                    row[size_t(i)] ? std::optional(row[size_t(i)]->toStdString()) : std::nullopt;
        }
        result.push_back(room);
    }
    return result;
}

// The error's number; every refusal also says in words what went wrong.
int errorNumber(const std::function<void()>& action)
{
    const std::optional<RuntimeError> error = virn::testing::raisedBy(action);
    // Checked only when something was raised; an action that succeeds passes here and yields 0.
    EXPECT_TRUE(!error || !error->description().isEmpty());
    return error ? error->number() : 0;
}

QStringList folderContents(const TempQuestDir& dir)
{
    // Hidden files are listed too, so a leftover temporary file would show up. Sorting by name
    // makes the list comparable with a literal.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The rooms of a quest in our own format, in the order of their IDs, IDs included.
std::vector<FieldsOfRoom> sqliteRooms(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // Every column is selected, ID included, so rows compare equal only if the converted IDs also
    // match.
    SQLite::Statement query(db, "SELECT * FROM virn ORDER BY ID");
    std::vector<FieldsOfRoom> result;
    while (query.executeStep()) {
        FieldsOfRoom room;
        for (int i = 0; i < query.getColumnCount(); ++i) {
            const SQLite::Column column = query.getColumn(i);
            room[column.getName()] =
                column.isNull() ? std::nullopt : std::optional(column.getString());
        }
        result.push_back(room);
    }
    return result;
}

// Jet 4 pages of a file, for damaging copies of the fixtures.
constexpr qsizetype kPage = 4096;

// A page counts as the definition of the table holding this column when its first byte is 0x02 and
// it contains the column's name as UTF-16 bytes, two per character.
bool isDefinitionOf(const QByteArray& page, const QString& column)
{
    const QByteArray name(reinterpret_cast<const char*>(column.utf16()), column.size() * 2);
    return page.at(0) == 0x02 && page.contains(name);
}

qsizetype findPage(const QByteArray& file, const std::function<bool(const QByteArray&)>& match)
{
    // Pages are scanned from page 0 while their start lies inside the file. A short last page is
    // passed as it is.
    for (qsizetype number = 0; number * kPage < file.size(); ++number) {
        if (match(file.mid(number * kPage, kPage)))
            return number;
    }
    // After the failure is recorded the test carries on with page 0, so later checks fail instead
    // of indexing outside the file.
    ADD_FAILURE() << "no such page in the fixture";
    return 0;
}

void fillPage(QByteArray& file, qsizetype number, char byte)
{
    // Overwrites the page in place with one repeated byte, so the file keeps its size.
    file.replace(number * kPage, kPage, QByteArray(kPage, byte));
}

quint32 getInt(const QByteArray& page, qsizetype offset)
{
    quint32 value = 0;
    // Reads four bytes little-endian, so bytes 01 02 00 00 give 0x0201 = 513. Callers mask with
    // 0xffff where the field is only two bytes wide.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(page.at(offset + i));
    return value;
}

void putInt(QByteArray& file, qsizetype offset, quint32 value, int size)
{
    // Writes the low `size` bytes of value, least significant first. For example, 0xffff with size
    // 2 writes two 0xff bytes and leaves the neighbouring bytes untouched.
    for (int i = 0; i < size; ++i)
        file[offset + i] = char(value >> (8 * i));
}

} // namespace

// One parameter of JetQuestFixture: the suffix for the test's name, the Jet file, and the JSON
// that lists its rooms.
struct JetQuestFile
{
    const char* name;
    const char* mdb;
    const char* json;
};

// Lets gtest print the Jet file's name for a failing parameter instead of the struct's raw bytes.
void PrintTo(const JetQuestFile& file, std::ostream* out)
{
    *out << file.mdb;
}

class JetQuestFixture : public ::testing::TestWithParam<JetQuestFile>
{
};

TEST_P(JetQuestFixture, EveryFieldOfEveryRoomIsReadInScanOrder)
{
    // Columns are compared as sorted lists, so their order in the file does not matter. The rooms,
    // however, must come in the file's scan order.
    const jetfile::Table table = jetfile::readTable(fixture(GetParam().mdb), "virn");
    QStringList columns = table.columns;
    columns.sort();
    QStringList fields = questtable::fieldNames();
    fields.sort();
    EXPECT_EQ(columns, fields);

    const std::vector<FieldsOfRoom> expected = expectedRooms(GetParam().json);
    const std::vector<FieldsOfRoom> actual = rooms(table);
    // The sizes are asserted first, so the loop below never indexes past either vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "room " << i + 1;
}

// Each test's name ends with its parameter's `name`, e.g.
// Fixtures/JetQuestFixture.EveryFieldOfEveryRoomIsReadInScanOrder/DeletedRoom.
INSTANTIATE_TEST_SUITE_P(Fixtures, JetQuestFixture,
                         ::testing::Values(JetQuestFile{"CompressedText", "legacy-jet4.mdb",
                                                        "legacy-jet4.json"},
                                           JetQuestFile{"DeletedRoom", "legacy-jet4-deleted.mdb",
                                                        "legacy-jet4-deleted.json"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JetFile, LargeQuestKeepsEveryRoomInOrder)
{
    const jetfile::Table table = jetfile::readTable(fixture("legacy-jet4-large.mdb"), "virn");
    ASSERT_EQ(table.rows.size(), 3000u);
    const auto capt = table.columns.indexOf("capt");
    ASSERT_GE(capt, 0);
    // Row index i must carry number i + 1 in its caption, so a lost, doubled or reordered row
    // fails at its exact place.
    for (size_t i = 0; i < table.rows.size(); ++i) {
        ASSERT_EQ(table.rows[i][size_t(capt)], QStringLiteral("Комната %1").arg(i + 1))
            << "room " << i + 1;
    }
}

TEST(JetFile, Jet3TextIsDecodedInTheCodePageOfTheHeader)
{
    const jetfile::Table table = jetfile::readTable(fixture("jet3-cp1251.mdb"), "Table1");
    // The JSON lists only columns A and B, so the other columns are filtered out before comparing.
    EXPECT_EQ(rooms(table, {"A", "B"}), expectedRooms("jet3-cp1251.json", "Table1"));
    // Integer columns come as their decimal text, in Jet 3 as in Jet 4.
    const FieldsOfRoom second = rooms(table, {"C", "D", "E", "F"}).at(1);
    // Only the second row (index 1) is checked. F comes back with its fraction intact as
    // "444.555".
    EXPECT_EQ(second,
              (FieldsOfRoom{{"C", "2"}, {"D", "222"}, {"E", "333333333"}, {"F", "444.555"}}));
}

TEST(JetFile, TablesAreFoundByNameInAnyCase)
{
    // The fixtures name their tables "virn" and "Table1". Asked for in other letter case, they
    // still yield 5 and 2 rows.
    EXPECT_EQ(jetfile::readTable(fixture("legacy-jet4.mdb"), "VIRN").rows.size(), 5u);
    EXPECT_EQ(jetfile::readTable(fixture("jet3-cp1251.mdb"), "table1").rows.size(), 2u);
}

TEST(JetFile, RefusesWhatItCannotRead)
{
    TempQuestDir dir;
    // Plain text under a database name.
    writeFile(dir.filePath("text.mdb"), "Это не база данных, а просто текст.\r\n");
    // A quest already in the SQLite format, under a Jet-like name, must be refused as an unknown
    // format rather than read.
    createQuestFile(dir.filePath("sqlite.mdb"));
    const struct
    {
        const char* name;
        QString path;
        const char* table;
        int expected;
    } cases[] = {
        {"missing file", dir.filePath("missing.mdb"), "virn", err::kFileNotFound},
        {"text file", dir.filePath("text.mdb"), "virn", err::kUnrecognizedFormat},
        {"our own format", dir.filePath("sqlite.mdb"), "virn", err::kUnrecognizedFormat},
        {"no table virn", fixture("jet3-cp1251.mdb"), "virn", err::kTableNotFound},
        {"no such table", fixture("legacy-jet4.mdb"), "MSysVirn", err::kTableNotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorNumber([&] { jetfile::readTable(c.path, c.table); }), c.expected) << c.name;
}

TEST(JetFile, DamagedFilesRaiseDatabaseDamaged)
{
    const QByteArray original = fileBytes(fixture("legacy-jet4.mdb"));
    // The definition page of virn is recognized by its column "dthing". Its data page is the one
    // whose first byte is 0x01 and whose int at offset 4 equals the definition's page number.
    const qsizetype definition =
        findPage(original, [](const QByteArray& p) { return isDefinitionOf(p, "dthing"); });
    const qsizetype data = findPage(original, [&](const QByteArray& p) {
        return p.at(0) == 0x01 && getInt(p, 4) == quint32(definition);
    });
    // Offsets in a Jet 4 table definition: usage map pointer, column count, index count.
    constexpr qsizetype kUsageMap = 55, kColumnCount = 45, kIndexCount = 51;
    const struct
    {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"cut after the catalog", [](QByteArray& f) { f.truncate(3 * kPage); }},
        {"cut in half", [](QByteArray& f) { f.truncate(f.size() / 2 / kPage * kPage); }},
        {"cut inside its last page", [](QByteArray& f) { f.chop(100); }},
        {"catalog overwritten", [](QByteArray& f) { fillPage(f, 2, '\xab'); }},
        {"table definition overwritten", [&](QByteArray& f) { fillPage(f, definition, 'Z'); }},
        {"data page overwritten", [&](QByteArray& f) { fillPage(f, data, 'Z'); }},
        {"row count beyond the page",
         [&](QByteArray& f) { putInt(f, data * kPage + 12, 0xffff, 2); }},
        {"long value pages wiped",
         [](QByteArray& f) {
             // Every page whose bytes 4 to 7 read "LVAL" is zeroed, wherever it lies.
             for (qsizetype n = 0; n * kPage < f.size(); ++n) {
                 if (f.mid(n * kPage + 4, 4) == "LVAL")
                     fillPage(f, n, '\0');
             }
         }},
        {"usage map outside the file",
         [&](QByteArray& f) { putInt(f, definition * kPage + kUsageMap, 0x7fffff00, 4); }},
        {"more columns than the definition holds",
         [&](QByteArray& f) { putInt(f, definition * kPage + kColumnCount, 0xffff, 2); }},
        {"index count overflowing the definition",
         [&](QByteArray& f) { putInt(f, definition * kPage + kIndexCount, 0x7fffffff, 4); }},
    };
    // One folder serves every case; each damaged copy overwrites the quest file there.
    TempQuestDir dir;
    for (const auto& c : cases) {
        QByteArray damaged = original;
        c.damage(damaged);
        // A damage step that left the bytes unchanged would test the intact file, so the test
        // stops here.
        ASSERT_NE(damaged, original) << c.name;
        // filePath() with no name is the quest file data.mdb, as the folder listings in later
        // tests show.
        writeFile(dir.filePath(), damaged);
        EXPECT_EQ(errorNumber([&] { jetfile::readTable(dir.filePath(), "virn"); }),
                  err::kDatabaseDamaged)
            << c.name;
    }
}

TEST(JetConversion, KeepsEveryRoomEveryFieldAndTheOriginal)
{
    TempQuestDir dir;
    const QByteArray original = fileBytes(fixture("legacy-jet4.mdb"));
    writeFile(dir.filePath(), original);

    // The return value is the path the original Jet file was moved to: its own name with ".jet"
    // appended.
    EXPECT_EQ(jetfile::convertToQuestFile(dir.filePath()), dir.filePath("data.mdb.jet"));

    // The backup holds the original's exact bytes.
    EXPECT_EQ(fileBytes(dir.filePath("data.mdb.jet")), original);
    // The quest file itself is now SQLite, under its old name.
    EXPECT_EQ(questtable::detectFormat(dir.filePath()), questtable::FileFormat::Sqlite);
    std::vector<FieldsOfRoom> expected = expectedRooms("legacy-jet4.json");
    // IDs are compared too, so each expected room gets ID 1, 2, … in the order the Jet scan
    // returned them.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i]["ID"] = std::to_string(i + 1); // renumbered in scan order
    EXPECT_EQ(sqliteRooms(dir.filePath()), expected);
    // Only the converted file and its backup remain, with no temporary file left behind.
    EXPECT_EQ(folderContents(dir), (QStringList{"data.mdb", "data.mdb.jet"}));
}

TEST(JetConversion, ASecondConversionLeavesTheFirstBackupAlone)
{
    TempQuestDir dir;
    const QByteArray first = fileBytes(fixture("legacy-jet4.mdb"));
    const QByteArray second = fileBytes(fixture("legacy-jet4-deleted.mdb"));
    writeFile(dir.filePath(), first);
    jetfile::convertToQuestFile(dir.filePath());
    // The quest, now in SQLite, is overwritten with a second Jet file to be converted in turn.
    writeFile(dir.filePath(), second);

    // data.mdb.jet is already taken, so this backup gets the suffix ".1", and the first backup
    // keeps its bytes.
    EXPECT_EQ(jetfile::convertToQuestFile(dir.filePath()), dir.filePath("data.mdb.jet.1"));

    EXPECT_EQ(fileBytes(dir.filePath("data.mdb.jet")), first);
    EXPECT_EQ(fileBytes(dir.filePath("data.mdb.jet.1")), second);
    // The deleted-room fixture yields 4 rooms, one fewer than the first, which shows that the
    // second file was the one converted.
    EXPECT_EQ(sqliteRooms(dir.filePath()).size(), 4u);
    EXPECT_EQ(folderContents(dir), (QStringList{"data.mdb", "data.mdb.jet", "data.mdb.jet.1"}));
}

TEST(JetConversion, AFailedConversionLeavesTheQuestAsItWas)
{
    QByteArray cut = fileBytes(fixture("legacy-jet4.mdb"));
    // Cut to half its size, rounded down to whole pages; a 40960-byte file would keep 20480 bytes.
    cut.truncate(cut.size() / 2 / kPage * kPage);
    const struct
    {
        const char* name;
        QByteArray file;
        int expected;
    } cases[] = {
        {"no table virn", fileBytes(fixture("jet3-cp1251.mdb")), err::kTableNotFound},
        {"damaged", cut, err::kDatabaseDamaged},
        {"not a Jet file", "Просто текст", err::kUnrecognizedFormat},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so files left by one case cannot hide another's.
        TempQuestDir dir;
        writeFile(dir.filePath(), c.file);
        EXPECT_EQ(errorNumber([&] { jetfile::convertToQuestFile(dir.filePath()); }), c.expected)
            << c.name;
        // After each refusal the quest keeps its exact bytes, and no backup or partial output
        // appears beside it.
        EXPECT_EQ(fileBytes(dir.filePath()), c.file) << c.name;
        EXPECT_EQ(folderContents(dir), QStringList{"data.mdb"}) << c.name;
    }
}

namespace {

// The fixture with every data page of its table `virn` packed with the smallest rows a Jet 4
// page can hold: six bytes each, every field null.
QByteArray packedWithNullRows(const QByteArray& original)
{
    QByteArray file = original;
    const qsizetype definition =
        findPage(original, [](const QByteArray& p) { return isDefinitionOf(p, "dthing"); });
    // A data page holds its row count at offset 12, followed by one two-byte offset per row.
    constexpr qsizetype kRowCountOffset = 12, kRowSize = 6;
    // Each row costs its 6 bytes plus a 2-byte offset: (4096 - 12 - 2) / 8 = 510 rows by integer
    // division.
    constexpr qsizetype kRows = (kPage - kRowCountOffset - 2) / (kRowSize + 2);
    for (qsizetype number = 0; number * kPage < file.size(); ++number) {
        const QByteArray page = file.mid(number * kPage, kPage);
        // Only data pages of this table are changed: first byte 0x01, and the definition's page
        // number at offset 4.
        if (page.at(0) != 0x01 || getInt(page, 4) != quint32(definition))
            continue;
        // Everything after the page header is zeroed, so every row consists of zero bytes.
        file.replace(number * kPage + kRowCountOffset, kPage - kRowCountOffset,
                     QByteArray(kPage - kRowCountOffset, '\0'));
        putInt(file, number * kPage + kRowCountOffset, quint32(kRows), 2);
        // Row r starts at 4096 - 6(r + 1), so row 0 is at 4090 and row 509 at 1036. The offset
        // table ends at 12 + 2 + 2 × 510 = 1034, so rows never overlap it.
        for (qsizetype row = 0; row < kRows; ++row)
            putInt(file, number * kPage + kRowCountOffset + 2 + 2 * row,
                   quint32(kPage - kRowSize * (row + 1)), 2);
    }
    return file;
}

// The heap this process holds while `read` keeps what it returned.
template <typename Read> std::size_t heapHeldBy(Read read)
{
    // uordblks is glibc's total of bytes in allocated blocks. The second reading is taken while
    // `result` is still alive, so the difference counts what the returned value holds plus
    // anything the read left allocated.
    const std::size_t before = ::mallinfo2().uordblks;
    const auto result = read();
    const std::size_t after = ::mallinfo2().uordblks;
    // A read that frees more than it keeps gives 0 instead of an unsigned wraparound.
    return after > before ? after - before : 0;
}

} // namespace

TEST(JetFile, ReadingCostsTheCallerASmallMultipleOfTheFileAtMost)
{
    const QByteArray large = fileBytes(fixture("legacy-jet4-large.mdb"));
    const struct
    {
        const char* name;
        QByteArray file;
        int error;
    } cases[] = {
        {"a real quest of 3,000 rooms", large, 0},
        {"a real quest with a deleted room", fileBytes(fixture("legacy-jet4-deleted.mdb")), 0},
        {"pages packed with rows of null fields", packedWithNullRows(large), err::kDatabaseDamaged},
    };
    TempQuestDir dir;
    for (const auto& c : cases) {
        // Names the case in every failure reported below.
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath(), c.file);
        int error = 0;
        // After a refusal the lambda returns an empty Table, so a failed read is measured the same
        // way as a successful one, and its error number is kept for the check.
        const std::size_t held = heapHeldBy([&] {
            try {
                return jetfile::readTable(dir.filePath(), "virn");
            } catch (const RuntimeError& e) {
                error = e.number();
            }
            return jetfile::Table{};
        });
        EXPECT_EQ(error, c.error);
        // The bound is detail::memoryLimit of the file's size, so the test follows whatever limit
        // the reader itself applies.
        EXPECT_LE(held, jetfile::detail::memoryLimit(std::size_t(c.file.size())));
    }
}

TEST(JetFile, DecodingTheAnswerIsWithinTheTimeLimit)
{
    const QByteArray file = fileBytes(fixture("legacy-jet4.mdb"));
    // extractTable turns the raw file bytes into the answer that decodeTable reads. That answer is
    // then decoded once with the default limit and once with a deadline already past.
    const QByteArray answer = jetfile::detail::extractTable(
        file.constData(), std::size_t(file.size()), QStringLiteral("virn"));
    EXPECT_EQ(jetfile::detail::decodeTable(answer, "data.mdb").rows.size(), 5u);
    // A deadline one second in the past makes decoding stop with kDatabaseDamaged instead of
    // returning rows.
    EXPECT_EQ(errorNumber([&] {
                  jetfile::detail::decodeTable(answer, "data.mdb",
                                               std::chrono::steady_clock::now() -
                                                   std::chrono::seconds(1));
              }),
              err::kDatabaseDamaged)
        << "a deadline already past";
}

namespace {

// A program at `path` made of the shell script `body`.
void writeScript(const QString& path, const QByteArray& body)
{
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    // Only the owner may read, write and run the script; without the execute bit it could not be
    // started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Restores the reader program of the build tree at the end of a test that replaces it.
class ReaderProgramGuard
{
public:
    // Restoring in the destructor brings back the build tree's program even when an ASSERT ends
    // the test early.
    ~ReaderProgramGuard() { jetfile::detail::setReaderProgram(m_program); }

private:
    // Captured when the guard is constructed, before any case replaces the program.
    QString m_program = jetfile::detail::readerProgram();
};

} // namespace

TEST(JetReaderProgram, EveryFailureOfTheProgramIsAnErrorOfItsOwn)
{
    using namespace std::chrono_literals;
    TempQuestDir dir;
    writeFile(dir.filePath(), fileBytes(fixture("legacy-jet4.mdb")));
    // Written without setScript's permissions, so the file exists but cannot be run.
    writeFile(dir.filePath("plain"), "#!/bin/sh\nexit 0\n");
    writeScript(dir.filePath("fails"), "exit 3");
    writeScript(dir.filePath("crashes"), "kill -SEGV $$");
    writeScript(dir.filePath("babbles"), "echo 'no message'");
    // Writes 100,000,000 zero bytes to standard output.
    writeScript(dir.filePath("floods"), "exec head -c 100000000 /dev/zero");
    // Sleeps 20 seconds, far beyond the 500 ms given to each case below.
    writeScript(dir.filePath("hangs"), "exec sleep 20");
    const struct
    {
        const char* name;
        QString program;
        int expected;
    } cases[] = {
        {"missing", dir.filePath("missing"), err::kProviderNotFound},
        {"not executable", dir.filePath("plain"), err::kProviderNotFound},
        {"a folder", dir.path(), err::kProviderNotFound},
        {"exits with failure", dir.filePath("fails"), err::kDatabaseDamaged},
        {"crashes", dir.filePath("crashes"), err::kDatabaseDamaged},
        {"answers no message", dir.filePath("babbles"), err::kDatabaseDamaged},
        {"answers more than the table may cost", dir.filePath("floods"), err::kDatabaseDamaged},
        {"hangs", dir.filePath("hangs"), err::kDatabaseDamaged},
    };
    // Made before the loop, so every setReaderProgram below is undone when the test ends.
    const ReaderProgramGuard guard;
    for (const auto& c : cases) {
        jetfile::detail::setReaderProgram(c.program, 500ms);
        // A program that hangs or floods is stopped: the read returns with the error.
        const std::optional<RuntimeError> error =
            virn::testing::raisedBy([&] { jetfile::readTable(dir.filePath(), "virn"); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->number(), c.expected) << c.name;
        // Only when the program could not be found must the message name its path.
        if (c.expected == err::kProviderNotFound) {
            EXPECT_TRUE(error->description().contains(c.program)) << c.name;
        }
    }
}

// A program of the build tree, run as a user runs it: it finds the reader program by its own
// rule, from its own folder.
TEST(JetReaderProgram, TheProgramsFindItAtItsPlaceBesideThem)
{
    TempQuestDir dir;
    writeFile(dir.filePath(), fileBytes(fixture("legacy-jet4.mdb")));
    // The same program copied where no reader program lies beside it.
    const QString alone = dir.filePath("virnquest");
    // VIRN_QUEST_PROGRAM is the path of the build tree's program, given at compile time. The copy
    // is placed in the temporary folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_QUEST_PROGRAM), alone));
    const struct
    {
        const char* name;
        QString program;
        bool reads;
    } cases[] = {
        {"in the build tree", QStringLiteral(VIRN_QUEST_PROGRAM), true},
        {"without the reader beside it", alone, false},
    };
    for (const auto& c : cases) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // Output names come from the case index, "0.mdb" and "1.mdb", so the two runs never
        // collide.
        const QString converted = dir.filePath(QStringLiteral("%1.mdb").arg(&c - cases));
        process.start(c.program,
                      {QStringLiteral("convert"), QStringLiteral("-o"), converted, dir.filePath()});
        // Allows 60 seconds; the test stops here if the program has not finished by then.
        ASSERT_TRUE(process.waitForFinished(60000)) << c.name;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Success means a normal exit with code 0. On a mismatch the program's error output is
        // printed.
        EXPECT_EQ(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, c.reads)
            << c.name << ": " << err.toStdString();
        EXPECT_EQ(QFileInfo::exists(converted), c.reads) << c.name;
        if (!c.reads) {
            // The copy with no reader beside it must report the missing provider on its error
            // output.
            EXPECT_TRUE(err.contains(QStringLiteral("Поставщик не найден"))) << err.toStdString();
        }
    }
}

namespace {

// libmdb's numbers of the column types used below.
enum ColumnTypeNumber
{
    // Values written into the first byte of a column entry by the tests below.
    kLongInt = 0x04,
    kDateTime = 0x08,
    kText = 0x0a,
    kOle = 0x0b,
    kMemo = 0x0c,
};

// The definition of the table virn in a Jet 4 file: the offset of each column's entry (its
// type in the first byte) and of its name, by name.
struct ColumnPlaces
{
    // Offset of each column's 25-byte entry, whose first byte is its type.
    std::map<QString, qsizetype> entry;
    // Offset of the name's first UCS-2 byte, just past its two-byte length.
    std::map<QString, qsizetype> name;
};

ColumnPlaces columnPlaces(const QByteArray& file)
{
    const qsizetype page =
        findPage(file, [](const QByteArray& p) { return isDefinitionOf(p, "dthing"); }) * kPage;
    // Jet 4: column count at 45, count of real indexes at 51, then from 63 the indexes' entries
    // of 12 bytes, the columns' of 25, and the names, each its length in bytes and UCS-2.
    const qsizetype columns = qsizetype(getInt(file.mid(page + 45, 4), 0) & 0xffff);
    // Column entries begin after 12 bytes for each index counted at offset 51.
    const qsizetype entries = page + 63 + 12 * qsizetype(getInt(file.mid(page + 51, 4), 0));
    ColumnPlaces places;
    // The names follow directly after the last column entry.
    qsizetype position = entries + 25 * columns;
    for (qsizetype i = 0; i < columns; ++i) {
        const qsizetype length = qsizetype(getInt(file.mid(position, 4), 0) & 0xffff);
        const QByteArray ucs2 = file.mid(position + 2, length);
        // Two bytes per character, so a length of 10 gives a five-character name such as "thing".
        const QString name(reinterpret_cast<const QChar*>(ucs2.constData()), length / 2);
        places.entry[name] = entries + 25 * i;
        places.name[name] = position + 2;
        // Moves past the length field and the name to the next name.
        position += 2 + length;
    }
    return places;
}

} // namespace

TEST(JetQuestTable, AFieldOfTheRoomsOfAnotherTypeThanTextIsDamage)
{
    const QByteArray original = fileBytes(fixture("legacy-jet4.mdb"));
    const ColumnPlaces places = columnPlaces(original);
    // Finding 13 columns shows that the offsets above parsed this definition.
    ASSERT_EQ(places.entry.size(), 13u);
    TempQuestDir dir;
    for (const char* field : {"hist", "capt", "dthing"}) {
        for (const int type : {kLongInt, kDateTime, kOle}) {
            QByteArray file = original;
            // Overwrites the type byte of the column's entry. Three fields times three types give
            // 9 damaged files, each read on its own.
            file[places.entry.at(QString::fromLatin1(field))] = char(type);
            writeFile(dir.filePath(), file);
            EXPECT_EQ(errorNumber([&] { jetfile::readTable(dir.filePath(), "virn"); }),
                      err::kDatabaseDamaged)
                << field << " of type " << type;
        }
    }
}

TEST(JetQuestTable, ColumnsBesideTheFieldsAreLeftUnreadWhateverTheirType)
{
    QByteArray file = fileBytes(fixture("legacy-jet4.mdb"));
    const ColumnPlaces places = columnPlaces(file);
    // "thing" becomes "thinx", a column the table of rooms does not know, of type OLE.
    file[places.name.at("thing") + 8] = 'x';
    file[places.entry.at("thing")] = char(kOle);
    TempQuestDir dir;
    writeFile(dir.filePath(), file);

    // The read succeeds even though the renamed column has a type that would be refused for a
    // field.
    const jetfile::Table table = jetfile::readTable(dir.filePath(), "virn");

    QStringList expectedColumns = questtable::fieldNames();
    expectedColumns.removeAll("thing");
    QStringList columns = table.columns;
    columns.sort();
    expectedColumns.sort();
    // The result holds the quest's fields minus "thing"; "thinx" is not read at all.
    EXPECT_EQ(columns, expectedColumns);
    std::vector<FieldsOfRoom> expected = expectedRooms("legacy-jet4.json");
    for (FieldsOfRoom& room : expected)
        room.erase("thing");
    EXPECT_EQ(rooms(table), expected);
}

TEST(JetQuestTable, TheColumnsReadAreChosenByNameAndType)
{
    using jetextract::ColumnType;
    // The fields wanted, including "ID", whose type is not checked.
    const std::vector<std::string> fields = {"ID", "capt", "hist"};
    const struct
    {
        const char* name;
        std::vector<ColumnType> columns;
        std::vector<std::size_t> chosen; // empty with `bad` set: refused
        const char16_t* bad;
    } cases[] = {
        {"text and memo fields",
         {{u"ID", kLongInt}, {u"capt", kText}, {u"hist", kMemo}},
         {0, 1, 2},
         nullptr},
        {"names in any case",
         {{u"id", kLongInt}, {u"CAPT", kText}, {u"Hist", kMemo}},
         {0, 1, 2},
         nullptr},
        {"the key of any type", {{u"ID", kText}, {u"capt", kText}}, {0, 1}, nullptr},
        {"other columns of any type",
         {{u"picture", kOle}, {u"ID", kDateTime}, {u"when", kDateTime}, {u"capt", kText}},
         {1, 3},
         nullptr},
        {"a field missing", {{u"ID", kLongInt}, {u"hist", kMemo}}, {0, 1}, nullptr},
        {"a field of a number type", {{u"ID", kLongInt}, {u"capt", kLongInt}}, {}, u"capt"},
        {"a field of pictures", {{u"ID", kLongInt}, {u"hist", kOle}}, {}, u"hist"},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> chosen;
        std::u16string bad;
        // On acceptance, chosen receives the indices into `columns` of the wanted fields, in
        // column order, as in {1, 3} for the case with "picture" and "when". On refusal, bad
        // receives the offending field's name.
        const bool accepted = jetextract::chooseColumns(c.columns, fields, chosen, bad);
        EXPECT_EQ(accepted, c.bad == nullptr) << c.name;
        if (accepted) {
            EXPECT_EQ(chosen, c.chosen) << c.name;
        } else {
            // On refusal only the offending field's name is compared; chosen is not checked.
            EXPECT_EQ(bad, std::u16string(c.bad)) << c.name;
        }
    }
}
