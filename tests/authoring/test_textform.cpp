/*
 * Checks the text form of a quest in both directions: toText writes rooms as a YAML-like list, and
 * fromText reads them back. Most tests send rooms through text, through a written quest file, or
 * both, and compare the result with the rooms they started from. roomWith and questOf build quests
 * in which every field of a room holds one chosen value, and a table of awkward texts is sent
 * through that round trip. A second table of damaged texts checks that fromText throws TextError
 * with the expected line and message. The last tests start the virnquest program as a child
 * process and check its exit status, its stderr and the files left in a temporary quest folder.
 */
#include "commands.h"
#include "jetfile.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "textform.h"
#include "textformwriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

using virn::NullableText;
using virn::Quest;
using virn::Room;
using virn::testing::fileBytes;
using virn::testing::fixtureDir;
using virn::testing::TempQuestDir;
using virn::testing::writeFile;
using namespace virn::textform;

namespace {

// A room with the key `id` whose every field after `ID` holds `value`.
Room roomWith(qint64 id, const NullableText& value)
{
    // capt, hist, thing and dthing, and every slot of captions and scripts, all get the same
    // value, so the chosen text reaches each kind of field the writer handles.
    Room room;
    // The key is stored as the decimal text of the number, so 7 becomes "7".
    room.id = QString::number(id);
    room.capt = room.hist = room.thing = room.dthing = value;
    room.captions.fill(value);
    room.scripts.fill(value);
    return room;
}

// The quest of these rooms, numbered in their order.
Quest questOf(std::initializer_list<Room> rooms)
{
    Quest quest;
    for (const Room& room : rooms) {
        quest.rooms.push_back(room);
        // roomCount() is read after push_back, so the count includes the room just added; this is
        // how the rooms end up numbered in their order.
        quest.rooms.back().number = quest.roomCount();
    }
    return quest;
}

// Every field of one room holds the text, so that the text sits in every place of the form.
struct NastyText
{
    // This becomes the suffix of the gtest case name, so it must stay a valid identifier and be
    // unique in the table.
    const char* name;
    // std::nullopt stands for a null field and QString() for an empty one; the round trip must
    // keep the two apart.
    NullableText value;
};

// Each entry tests one thing the writer must quote, tag or escape: null against empty; words a
// reader could take as null, numbers or booleans; leading and trailing spaces; every kind of line
// break; tabs; quotes; control characters; Unicode breaks; a byte order mark; and a 5000-character
// line. The nul entry passes an explicit length of 3 to fromUtf16, which keeps the NUL and the "b"
// after it instead of stopping at the NUL.
const NastyText kNastyTexts[] = {
    {"null", std::nullopt},
    {"empty", QString()},
    {"non", QStringLiteral("non")},
    {"NonWithSpace", QStringLiteral("non ")},
    {"leadingSpaces", QStringLiteral("  слева")},
    {"trailingSpaces", QStringLiteral("справа  ")},
    {"spacesOnly", QStringLiteral("   ")},
    {"crlf", QStringLiteral("первая\r\nвторая")},
    {"crlfTrailingSpaces", QStringLiteral("первая  \r\nвторая ")},
    {"crlfAtEnd", QStringLiteral("строка\r\n")},
    {"crlfOnly", QStringLiteral("\r\n")},
    {"crlfFirstLineEmpty", QStringLiteral("\r\n  отступ")},
    {"crlfEmptyLines", QStringLiteral("а\r\n\r\n\r\nб")},
    {"crlfIndentedSecond", QStringLiteral("а\r\n   б")},
    {"crlfIndentedFirst", QStringLiteral(" а\r\nб")},
    {"loneLf", QStringLiteral("первая\nвторая")},
    {"loneLfAtEnd", QStringLiteral("строка\n")},
    {"loneCr", QStringLiteral("первая\rвторая")},
    {"mixedBreaks", QStringLiteral("а\r\nб\nв\rг")},
    {"tabs", QStringLiteral("\tтаб\tв середине\t")},
    {"tabFirstInBlock", QStringLiteral("\tа\r\nб")},
    {"quotes", QStringLiteral("msg \"Привет\"; 'одинарные' «ёлочки»")},
    {"emoji", QStringLiteral("🙂 и 👨‍👩‍👧 и 🇷🇺")},
    {"yamlLookalikes", QStringLiteral("- a: b # c")},
    {"tilde", QStringLiteral("~")},
    {"nullWord", QStringLiteral("null")},
    {"number", QStringLiteral("0123")},
    {"boolean", QStringLiteral("yes")},
    {"percent", QStringLiteral("% 3")},
    {"documentMarker", QStringLiteral("---")},
    {"documentMarkerInBlock", QStringLiteral("a\r\n---\r\nb")},
    {"blockIndicator", QStringLiteral("| >")},
    {"backslashes", QStringLiteral("C:\\путь\\n")},
    {"controlCharacters", QString::fromUtf16(u"a\u0001b\u001bc\u007f")},
    {"nul", QString::fromUtf16(u"a\u0000b", 3)},
    {"unicodeBreaks", QString::fromUtf16(u"a\u0085b\u2028c\u2029d")},
    {"byteOrderMark", QString::fromUtf16(u"\ufeffначало")},
    {"bomInBlock", QString::fromUtf16(u"а\r\n\ufeffб")},
    {"long", QString(5000, QLatin1Char('x'))},
};

class NastyTextRoundTrip : public ::testing::TestWithParam<NastyText>
{
};

TEST_P(NastyTextRoundTrip, comesBackExactlyThroughTheTextAndAFile)
{
    // A second room with an ordinary value follows the first. A value that leaked past the end of
    // its field or entry would then show up as a change in room 7.
    const Quest quest =
        questOf({roomWith(1, GetParam().value), roomWith(7, QStringLiteral("соседняя"))});
    const QByteArray text = toText(quest);
    // The written text is printed on failure so that the faulty quoting can be seen directly.
    EXPECT_EQ(fromText(text).rooms, quest.rooms) << text.toStdString();

    TempQuestDir dir;
    // The second half also goes through writeQuestFile and readQuestFile. The quest file must keep
    // the same distinctions as the text, such as null against empty and CR against LF.
    writeQuestFile(fromText(text), dir.filePath(), false);
    EXPECT_EQ(readQuestFile(dir.filePath()).rooms, quest.rooms);
}

// Each case is named after its name field, so a failure reports, for example,
// Texts/NastyTextRoundTrip.comesBackExactlyThroughTheTextAndAFile/crlf.
INSTANTIATE_TEST_SUITE_P(Texts, NastyTextRoundTrip, ::testing::ValuesIn(kNastyTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextForm, writesStoriesWithLineBreaksAsBlocksAndEachFieldOnItsLine)
{
    // The test starts from "non" in every field and overrides only the fields it checks.
    Room room = roomWith(12, QStringLiteral("non"));
    room.capt = QStringLiteral("Чердак");
    // The CRLF break is expected as a `!crlf |` literal block with each line indented by four
    // spaces. The tag is what lets the reader restore \r\n instead of \n.
    room.hist = QStringLiteral("Пыльно.\r\nВ углу сундук.");
    // A value that starts with % is expected in double quotes: "% 7".
    room.scripts[0] = QStringLiteral("% 7");
    // A null field is expected to be written as ~.
    room.dthing = std::nullopt;
    const QString text = QString::fromUtf8(toText(questOf({room})));
    // The single expected substring also fixes the order of the fields: ID, capt, hist, then q1.
    EXPECT_TRUE(text.contains(QStringLiteral("- ID: 12\n  capt: Чердак\n  hist: !crlf |\n"
                                             "    Пыльно.\n    В углу сундук.\n  q1: non\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n  d1: \"% 7\"\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n  dthing: ~\n"))) << text.toStdString();
}

TEST(TextForm, anEmptyQuestIsAnEmptyList)
{
    // An empty quest must survive the round trip as a list with no rooms.
    EXPECT_TRUE(fromText(toText(Quest{})).rooms.empty());
}

TEST(TextForm, readsAHandWrittenTextWithoutIdsAndMissingFields)
{
    // The first room has no ID, the second has ID 10 and the third has none. This input also mixes
    // plain, single-quoted and double-quoted values.
    const Quest quest = fromText("- capt: Начало\n  hist: |\n    Две\n    строки\n"
                                 "- ID: 10\n  capt: 'Дальше'\n- capt: \"Третья\"\n");
    ASSERT_EQ(quest.roomCount(), 3);
    // A first room without an ID gets key 1.
    EXPECT_EQ(roomKey(quest.room(1)), 1);
    EXPECT_EQ(quest.room(1).hist,
              QStringLiteral("Две\nстроки\n")); // plain YAML block keeps its break
    EXPECT_EQ(roomKey(quest.room(2)), 10);
    // A missing ID follows the previous key: 10 + 1 = 11.
    EXPECT_EQ(roomKey(quest.room(3)), 11);
    EXPECT_EQ(quest.room(3).capt, QStringLiteral("Третья"));
    // A field left out of the entry reads as null, not as empty text.
    EXPECT_EQ(quest.room(3).captions[0], std::nullopt);
}

struct DamagedText
{
    const char* name;
    const char* text;
    // This is the line that TextError must report. It is 0 for input that has no line at all, as
    // in the empty case.
    int line;
    // This is a substring of the message, so each case pins only the part of the message that
    // matters.
    const char* message;
};

const DamagedText kDamagedTexts[] = {
    {"badIndentation", "- ID: 1\n  capt: a\n   q1: b\n", 3, "двоеточие"},
    {"unknownField", "- ID: 1\n  capt: a\n  кнопка: b\n", 3, "неизвестное поле «кнопка»"},
    {"repeatedField", "- ID: 1\n  q1: a\n  q2: b\n  q1: c\n", 4, "поле «q1» в комнате повторяется"},
    {"descendingIds", "- ID: 5\n  capt: a\n- ID: 3\n  capt: b\n", 3, "ID 3 не больше ID"},
    {"badId", "- ID: первая\n", 1, "ID должен быть целым числом"},
    {"badEscape", "- ID: 1\n  capt: \"a\\qb\"\n", 2, "неизвестная последовательность"},
    {"nestedValue", "- ID: 1\n  capt:\n    - a\n", 3, "значение поля «capt» должно быть текстом"},
    {"notAList", "ID: 1\ncapt: a\n", 1, "список комнат"},
    {"tabIndentation", "- ID: 1\n\tcapt: a\n", 2, "табуляция"},
    {"unknownTag", "- ID: 1\n  hist: !crlv |\n    a\n", 2, "неизвестная метка"},
    {"notUtf8", "- ID: 1\n  capt: \xff\xfe\n", 2, "UTF-8"},
    {"twoDocuments", "- ID: 1\n---\n- ID: 2\n", 2, "больше одного документа"},
    {"empty", "", 0, "нет списка комнат"},
    {"quoteClosedLinesBelow", "- ID: 1\n  d1: \"% 2\n  q1: a\n  d2: msg \"Ой\"\n", 2,
     "кавычка не закрыта в этой строке: текст в кавычках тянется до строки 4"},
    {"quoteNeverClosed", "- ID: 1\n  capt: 'Ночь\n  hist: x\n", 2,
     "кавычка не закрыта: текст в кавычках тянется до конца файла"},
};

TEST(TextForm, quotesInsidePlainTextsBlocksAndCommentsOpenNothing)
{
    // An apostrophe in plain text, a double quote inside a block or a comment, and quotes inside
    // an unquoted script must not open a quoted string.
    const Quest quest = fromText("# кавычка \" в комментарии\n- capt: It's\n  hist: |\n"
                                 "    Он сказал: \"\n  q1: 'it''s'\n  d1: msg \"a\"; % 2\n");
    ASSERT_EQ(quest.roomCount(), 1);
    EXPECT_EQ(quest.room(1).capt, QStringLiteral("It's"));
    EXPECT_EQ(quest.room(1).hist, QStringLiteral("Он сказал: \"\n"));
    // The doubled single quote inside a single-quoted value reads as one apostrophe.
    EXPECT_EQ(quest.room(1).captions[0], QStringLiteral("it's"));
    EXPECT_EQ(quest.room(1).scripts[0], QStringLiteral("msg \"a\"; % 2"));
}

class DamagedTextReport : public ::testing::TestWithParam<DamagedText>
{
};

TEST_P(DamagedTextReport, namesTheLineInRussian)
{
    try {
        // If fromText returns normally, FAIL reports "no error". Any exception other than
        // TextError escapes the catch, and gtest reports it as a failure.
        fromText(GetParam().text);
        FAIL() << "no error";
    } catch (const TextError& e) {
        // The message is streamed with each check, so a wrong line number also shows which error
        // was raised.
        EXPECT_EQ(e.line(), GetParam().line) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message)))
            << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DamagedTextReport, ::testing::ValuesIn(kDamagedTexts),
                         [](const auto& info) { return std::string(info.param.name); });

Quest exportImport(const QString& source, TempQuestDir& dir)
{
    const QString output = dir.filePath(QStringLiteral("back.mdb"));
    // This runs the full chain from quest file to text and back to a new file named back.mdb, so
    // that the source file is never overwritten.
    writeQuestFile(fromText(toText(readQuestFile(source))), output, false);
    return readQuestFile(output);
}

TEST(TextForm, theDemoQuestComesBackIdentical)
{
    TempQuestDir dir;
    const Quest demo = readQuestFile(QStringLiteral(VIRN_DEMO_QUEST));
    // Checking the room count first keeps the comparison below from passing on an empty read.
    ASSERT_EQ(demo.roomCount(), 15);
    EXPECT_EQ(exportImport(QStringLiteral(VIRN_DEMO_QUEST), dir).rooms, demo.rooms);
    // And the text kept in the project is the export of the quest built from it.
    EXPECT_EQ(toText(demo), fileBytes(QStringLiteral(VIRN_DEMO_TEXT)));
}

class JetRoundTrip : public ::testing::TestWithParam<const char*>
{
};

TEST_P(JetRoundTrip, givesTheTableOfTheEditorsConversion)
{
    TempQuestDir dir;
    // The parameter is a file name under the legacy fixtures folder.
    const QString jet = fixtureDir() + QStringLiteral("/legacy/") + QString::fromUtf8(GetParam());
    const Quest read = readQuestFile(jet);
    // This guard makes sure the fixture really yields rooms before they are compared.
    ASSERT_FALSE(read.rooms.empty());
    EXPECT_EQ(exportImport(jet, dir).rooms, read.rooms);

    // QFile::copy refuses to replace an existing file, so the copy is asserted before the
    // conversion runs on it.
    ASSERT_TRUE(QFile::copy(jet, dir.filePath()));
    // The conversion works in place on the copy, and its result must read back as the same rooms
    // that came directly from the fixture.
    virn::jetfile::convertToQuestFile(dir.filePath());
    EXPECT_EQ(readQuestFile(dir.filePath()).rooms, read.rooms);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetRoundTrip,
                         ::testing::Values("legacy-jet4.mdb", "legacy-jet4-deleted.mdb",
                                           "legacy-jet4-large.mdb"),
                         [](const auto& info) { return virn::testing::caseName(info.param); });

TEST(TextForm, aJetFileKeepsItsRowOrderAndNullsApartFromEmptyTexts)
{
    const Quest quest = readQuestFile(fixtureDir() + QStringLiteral("/legacy/legacy-jet4.mdb"));
    // Room 3 pairs a null capt with an empty thing, room 5 has a null hist, and room 2's hist
    // holds CRLF breaks. Together these fix the fixture's null, empty and break cases.
    ASSERT_EQ(quest.roomCount(), 5);
    EXPECT_EQ(quest.room(3).capt, std::nullopt);        // room 3: capt null
    EXPECT_EQ(quest.room(3).thing, QStringLiteral("")); // thing empty
    EXPECT_EQ(quest.room(5).hist, std::nullopt);        // room 5: hist null
    EXPECT_TRUE(quest.room(2).hist->contains(QStringLiteral("\r\n")));
}

// The program itself, as an author runs it.
struct ProgramRun
{
    // This is the exit code of the process.
    int status;
    // Both streams are decoded from UTF-8.
    QString out;
    QString err;
};

ProgramRun virnquest(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(VIRNQUEST), arguments);
    // Input is written before closeWriteChannel, so a command that reads "-" sees this text
    // followed by end of input.
    process.write(input);
    process.closeWriteChannel();
    // The wait is limited to 60000 ms.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(ImportCommand, neverOverwritesWithoutForceAndReplacesWithIt)
{
    TempQuestDir dir;
    const QString text = dir.filePath(QStringLiteral("quest.yaml"));
    writeFile(text, "- ID: 1\n  capt: Новая\n");
    // A foreign file already sits where the quest would be written.
    writeFile(dir.filePath(), "чужой файл");

    const ProgramRun refused = virnquest({QStringLiteral("import"), text});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << refused.err.toStdString();
    // When refused, the existing file must keep its bytes exactly.
    EXPECT_EQ(fileBytes(dir.filePath()), QByteArray("чужой файл"));

    const ProgramRun forced =
        virnquest({QStringLiteral("import"), text, QStringLiteral("--force")});
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    const Quest quest = readQuestFile(dir.filePath());
    ASSERT_EQ(quest.roomCount(), 1);
    EXPECT_EQ(quest.room(1).capt, QStringLiteral("Новая"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ImportCommand, reportsADamagedTextWithItsLineAndWritesNothing)
{
    TempQuestDir dir;
    // The argument "-" makes import read the text from stdin.
    const ProgramRun run = virnquest({QStringLiteral("import"), QStringLiteral("-")},
                                     "- ID: 1\n  capt: a\n  кнопка: b\n");
    EXPECT_EQ(run.status, 2);
    // The error is prefixed by the source name "-" and the line, which is 3 here because the
    // unknown field is on the third line.
    EXPECT_TRUE(run.err.contains(QStringLiteral("-, строка 3: неизвестное поле «кнопка»")))
        << run.err.toStdString();
    // A damaged text must leave neither a quest file nor any other file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ImportCommand, exportAndImportThroughTheProgram)
{
    TempQuestDir dir;
    const ProgramRun exported =
        virnquest({QStringLiteral("export"), QStringLiteral(VIRN_DEMO_QUEST), QStringLiteral("-o"),
                   QStringLiteral("demo.yaml")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    // The relative name demo.yaml is the file that export wrote with -o.
    const ProgramRun imported = virnquest({QStringLiteral("import"), QStringLiteral("demo.yaml")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(readQuestFile(dir.filePath()).rooms,
              readQuestFile(QStringLiteral(VIRN_DEMO_QUEST)).rooms);
}

TEST(Program, usageErrorsAndUnreadableFilesEndWithStatusTwo)
{
    TempQuestDir dir;
    const ProgramRun unknown = virnquest({QStringLiteral("play")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("неизвестная команда «play»")));

    const ProgramRun badOption = virnquest({QStringLiteral("export"), QStringLiteral("--colour")});
    EXPECT_EQ(badOption.status, 2);
    EXPECT_TRUE(badOption.err.contains(QStringLiteral("неизвестный параметр")));

    const ProgramRun missing = virnquest({QStringLiteral("export")});
    EXPECT_EQ(missing.status, 2);
    // When no path is given, export looks for data.mdb and reports its absence in the player's
    // wording, with status 2.
    EXPECT_TRUE(missing.err.contains(
        QStringLiteral("Ошибка выполнения '3024': Не удается найти файл «data.mdb».")))
        << missing.err.toStdString();

    const ProgramRun help = virnquest({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    // The help output must name each of these commands.
    for (const char* command : {"playtest", "export", "import", "convert"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(command)));
    EXPECT_TRUE(
        virnquest({QStringLiteral("--version")}).out.startsWith(QStringLiteral("virnquest ")));
}

} // namespace
