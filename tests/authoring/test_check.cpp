/*
 * Builds small quests room by room, writes each into a temporary quest file, reads it back and
 * runs checkQuest on it, then compares the findings with what each case expects. The table-driven
 * cases compare findings by code, room, field and statement as sorted lists and leave out the
 * Ending notes, so the order in which findings are reported does not matter. Separate tests check
 * the full text of a finding line, that one quest fires every kind from NullField to Ending except
 * NoRooms, that the demo quest has only its endings, and that a Jet quest gives the same findings
 * before and after its conversion to SQLite.
 */
#include "check.h"
#include "jetfile.h"
#include "questbuilder.h"
#include "questreading.h"
#include "questtable.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <set>
#include <tuple>

using namespace virn;
using namespace virn::authoring;
using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

namespace {

using K = FindingKind;

// A finding by its code and place: room, field and statement.
struct FindingPlace
{
    // Takes the code as text, which lets placesOf build a place straight from a Finding's fields.
    FindingPlace(QString code, int room, QString field, int statement)
        : code(std::move(code)), room(room), field(std::move(field)), statement(statement)
    {}
    // Turns the kind into its code with findingCode, so the case table can name kinds while the
    // comparison still runs on codes; the field name is read as UTF-8.
    FindingPlace(FindingKind kind, int room, const char* field, int statement)
        : FindingPlace(findingCode(kind), room, QString::fromUtf8(field), statement)
    {}

    QString code;
    // Room 0 with an empty field marks a finding about the whole quest, as in the EmptyTable and
    // NoEnding cases.
    int room = 0;
    QString field;
    // Statements count from 1 inside the field, so "msg x; end 3" puts its finding at statement 2;
    // 0 marks a finding about the field as a whole, such as a null field, a caption or a semicolon
    // count.
    int statement = 0;

    // Defaulted equality compares all four members, which EXPECT_EQ on the sorted vectors relies
    // on.
    bool operator==(const FindingPlace&) const = default;
    bool operator<(const FindingPlace& other) const
    {
        // Code comes last, so two findings at one statement, such as NotARoomNumber and AfterAStop
        // for "% дом; % 2", sort next to each other by code; any strict order works here because
        // both lists are sorted the same way before comparison.
        return std::tie(room, field, statement, code) <
               std::tie(other.room, other.field, other.statement, other.code);
    }
};

// Lets gtest print each place when two vectors differ.
std::ostream& operator<<(std::ostream& out, const FindingPlace& place)
{
    return out << place.code.toStdString() << " room " << place.room << ' '
               << place.field.toStdString() << " statement " << place.statement;
}

// Room 1 offers "Дальше", which ends the game in room 2, and "Другое" with the script under
// test, so that the script changes nothing about the ways through the quest.
std::vector<RoomRow> endingQuest(const std::optional<QString>& script = std::nullopt)
{
    // The rooms are numbered by position, so this row is room 1 and the default RoomRow returned
    // with it is room 2, where "end 2" finishes the game.
    RoomRow first;
    first.choice(1, QStringLiteral("Дальше"), QStringLiteral("end 2"));
    // With no script, room 1 offers only "Дальше", which the CleanQuest case expects to give no
    // finding.
    if (script)
        first.choice(2, QStringLiteral("Другое"), *script);
    return {first, RoomRow{}};
}

struct CheckCase
{
    const char* name;
    std::vector<RoomRow> rooms;
    std::vector<FindingPlace> expected; ///< every finding but the notes on the endings
};

// Takes the rooms by value and returns the changed copy, so a case can start from endingQuest()
// without changing anything shared.
std::vector<RoomRow> with(std::vector<RoomRow> rooms, int room,
                          const std::function<void(RoomRow&)>& change)
{
    // The room number counts from 1; at() throws instead of reading past the end when the number
    // is outside the quest.
    change(rooms.at(size_t(room - 1)));
    return rooms;
}

// A script of "% 1" followed by 32767 semicolons is reported once for the whole field, at
// statement 0, while 32766 semicolons give no finding.
const std::vector<CheckCase> kCases = {
    {"CleanQuest", endingQuest(), {}},
    {"TrailingSemicolonIsNoEmptyStatement", endingQuest("msg \"Пока\"; % 2;"), {}},
    {"RoomAboveTheLast", endingQuest("% 40; msg a"), {{K::RoomAboveTheLast, 1, "d2", 1}}},
    {"EndAboveTheLast", endingQuest("msg x; end 3"), {{K::RoomAboveTheLast, 1, "d2", 2}}},
    {"RoomNotANumber",
     endingQuest("% дом; % 2"),
     {{K::NotARoomNumber, 1, "d2", 1}, {K::AfterAStop, 1, "d2", 1}}},
    {"EmptyArgument", endingQuest("end"), {{K::NotARoomNumber, 1, "d2", 1}}},
    {"RoomOutOfRange", endingQuest("% 40000"), {{K::NumberOutOfRange, 1, "d2", 1}}},
    {"RndmOutOfRange", endingQuest("rndm 1e3"), {{K::NotARoomNumber, 1, "d2", 1}}},
    {"RoomZero", endingQuest("% 0"), {{K::RoomBelowTheFirst, 1, "d2", 1}}},
    {"EndBelowZero", endingQuest("msg a; end -3"), {{K::RoomBelowTheFirst, 1, "d2", 2}}},
    {"CommandAgainstItsArgument", endingQuest("%5"), {{K::UnknownCommand, 1, "d2", 1}}},
    {"StatementsAfterUnknownCommand",
     endingQuest("msg a; идти 3; % 1"),
     {{K::UnknownCommand, 1, "d2", 2}, {K::AfterAStop, 1, "d2", 2}}},
    {"StatementsAfterEmptyStatement",
     endingQuest("% 1;; % 2"),
     {{K::AfterAnEmptyStatement, 1, "d2", 2}}},
    {"RandWithThreeAlternatives",
     endingQuest("rand \"% 1,% 2,% 2\""),
     {{K::ThirdAlternative, 1, "d2", 1}}},
    {"RandWithTrailingCommasIsFine", endingQuest("rand \"% 1,% 2,,\""), {}},
    {"RandWithoutComma", endingQuest("rand \"% 1\""), {{K::RandWithoutAComma, 1, "d2", 1}}},
    {"RandSecondAlternativeBeforeTheFirstRoom",
     endingQuest("rand \"% 1,% 0\""),
     {{K::RoomBelowTheFirst, 1, "d2", 1}, {K::ShownBeforeTheFirst, 1, "d2", 1}}},
    {"RandFirstAlternativeBeforeTheFirstRoom",
     endingQuest("rand \"% 0,% 1\""),
     {{K::RoomBelowTheFirst, 1, "d2", 1}}},
    {"RandAlternativeAboveTheLast",
     endingQuest("rand \"% 1,end 9\""),
     {{K::RoomAboveTheLast, 1, "d2", 1}}},
    {"ScriptOf32767Semicolons",
     endingQuest("% 1" + QString(32767, u';')),
     {{K::TooManySemicolons, 1, "d2", 0}}},
    {"ScriptOf32766SemicolonsRuns", endingQuest("% 1" + QString(32766, u';')), {}},
    {"RndmWithNegativeNumber", endingQuest("rndm -1"), {{K::RndmNotARoomCount, 1, "d2", 1}}},
    {"RndmOfTwoIsNoFinding", endingQuest("rndm 2"), {}},
    {"RndmInAOneRoomQuest",
     {RoomRow{}.choice(1, "Дальше", "end 1").choice(2, "Наугад", "rndm 1")},
     {{K::RoomAboveTheLast, 1, "d2", 1}}},
    {"OfferedChoiceWithEmptyScript", endingQuest("  "), {{K::ChoiceRunsNothing, 1, "d2", 0}}},
    {"OfferedChoiceWithLeadingSemicolon",
     endingQuest("; % 1"),
     {{K::AfterAnEmptyStatement, 1, "d2", 1}, {K::ChoiceRunsNothing, 1, "d2", 0}}},
    {"CaptionEqualsAnEarlierOne",
     with(endingQuest(), 1, [](RoomRow& r) { r.choice(3, "ДАЛЬШЕ", "% 0"); }),
     {{K::CaptionLikeAnEarlierOne, 1, "q3", 0}}},
    {"OfferedCaptionEqualsAHiddenOne",
     with(endingQuest(), 1, [](RoomRow& r) { r.choice(3, "NON", "% 1"); }),
     {{K::CaptionLikeAnEarlierOne, 1, "q3", 0}, {K::NearMissOfNon, 1, "q3", 0}}},
    {"SecretActionEqualsACaption",
     with(endingQuest(), 1,
          [](RoomRow& r) {
              // This differs from the caption "Дальше" only in letter case, so the secret action's
              // text is reported as like a caption.
              r.thing = "дальше";
              // No RoomBelowTheFirst is expected for this script, unlike the "% 9" in
              // SecretActionScriptIsChecked, so the check reports no statement finding for a
              // secret action whose text is like a caption.
              r.dthing = "% 0";
          }),
     {{K::SecretLikeACaption, 1, "thing", 0}}},
    {"SecretActionNonIsNoFinding",
     with(endingQuest(), 1, [](RoomRow& r) { r.dthing = "% 1"; }),
     {}},
    {"SecretActionScriptIsChecked",
     with(endingQuest(), 1,
          [](RoomRow& r) {
              // A text unlike any caption, so the check reads this secret action's script.
              r.thing = "ключ";
              // Two rooms exist, so "% 9" leads above the last one, at statement 1 of dthing.
              r.dthing = "% 9";
          }),
     {{K::RoomAboveTheLast, 1, "dthing", 1}}},
    {"NearMissOfNon",
     with(endingQuest(), 1,
          [](RoomRow& r) {
              // "Non" and "non " each differ from the marker "non" only by case or a trailing
              // blank, and each gives NearMissOfNon on its caption field.
              r.choice(2, "Non", "% 2");
              r.choice(4, "non ", "% 2");
          }),
     {{K::NearMissOfNon, 1, "q2", 0}, {K::NearMissOfNon, 1, "q4", 0}}},
    {"NullStory",
     with(endingQuest(), 2, [](RoomRow& r) { r.hist.reset(); }),
     {{K::NullField, 2, "hist", 0}}},
    {"NullCaption",
     with(endingQuest(), 1, [](RoomRow& r) { r.q[1].reset(); }),
     {{K::NullField, 1, "q2", 0}}},
    {"NullSecretActionText",
     with(endingQuest(), 2, [](RoomRow& r) { r.thing.reset(); }),
     {{K::NullField, 2, "thing", 0}}},
    {"NullTitleIsNoFinding", with(endingQuest(), 1, [](RoomRow& r) { r.capt.reset(); }), {}},
    {"NullScriptOfOfferedChoiceIsAnError",
     with(endingQuest(), 1, [](RoomRow& r) { r.choice(2, "Стоять", std::nullopt); }),
     {{K::NullScript, 1, "d2", 0}}},
    {"NullScriptOfHiddenChoice",
     with(endingQuest(), 1, [](RoomRow& r) { r.d[1].reset(); }),
     {{K::NullScript, 1, "d2", 0}}},
    {"NullScriptOfHiddenChoiceThatNeverRuns",
     with(endingQuest(), 1, [](RoomRow& r) { r.d[2].reset(); }),
     {}},
    {"NullScriptOfSecretAction",
     with(endingQuest(), 1,
          [](RoomRow& r) {
              // The secret action gets a real text here, so its missing script is reported as
              // NullScript on dthing.
              r.thing = "ключ";
              r.dthing.reset();
          }),
     {{K::NullScript, 1, "dthing", 0}}},
    {"EmptyTable", {}, {{K::NoRooms, 0, "", 0}}},
    {"UnreachableRoomWithoutWayOn",
     with(endingQuest(), 1, [](RoomRow& r) { r.d[0] = "end 1"; }),
     {{K::Unreachable, 2, "", 0}, {K::NoWayOn, 2, "", 0}}},
    {"RoomReachedOnlyBySecretAction",
     with({RoomRow{}.choice(1, "Стоять", "msg a"), RoomRow{}.choice(1, "Конец", "end 2")}, 1,
          [](RoomRow& r) {
              r.thing = "тайна";
              // Nothing else leads to room 2, and the expected list is empty, so a room reached
              // only by a secret action counts as reachable.
              r.dthing = "% 2";
          }),
     {}},
    {"NoEnding",
     {RoomRow{}.choice(1, "Дальше", "% 2"), RoomRow{}.choice(1, "Назад", "% 1")},
     {{K::NoEnding, 0, "", 0}}},
};

class CheckCases : public ::testing::TestWithParam<CheckCase>
{
};

// Keeps every finding except the Ending notes, which each quest with endings has and which the
// case tables leave out.
std::vector<FindingPlace> placesOf(const std::vector<Finding>& findings)
{
    std::vector<FindingPlace> places;
    for (const Finding& finding : findings) {
        if (finding.code != findingCode(K::Ending))
            places.push_back({finding.code, finding.room, finding.field, finding.statement});
    }
    return places;
}

// Writes the rows into the directory's quest file and reads them back with readQuest, so the check
// sees the quest as the readers do.
Quest questOf(TempQuestDir& dir, const std::vector<RoomRow>& rooms)
{
    dir.createQuest(insertRooms(rooms));
    return readQuest(dir.filePath());
}

} // namespace

TEST_P(CheckCases, FindsWhatThePlayerWillDo)
{
    TempQuestDir dir;
    const Quest quest = questOf(dir, GetParam().rooms);
    std::vector<FindingPlace> expected = GetParam().expected;
    std::vector<FindingPlace> actual = placesOf(checkQuest(quest));
    // Both lists are sorted so only which findings appear is compared, not the order checkQuest
    // reports them in.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
}

// Each case's name becomes the test name, so every name in kCases has to be a valid gtest
// identifier.
INSTANTIATE_TEST_SUITE_P(Quests, CheckCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Room 12 sits at index 11; the expected line names it by its position and by its ID 57, and
// counts the rooms in the quest as 15.
TEST(CheckLines, RoomAboveTheLastAsTheAuthorReadsIt)
{
    // Fifteen rooms; room 12 has ID 57 and its second choice leads to room 40.
    std::vector<RoomRow> rooms(15);
    for (int i = 0; i < 15; ++i)
        rooms[size_t(i)].choice(1, "Дальше", i < 14 ? QStringLiteral("% %1").arg(i + 2) : "end 1");
    rooms[11].id = 57;
    rooms[11].choice(2, "Вниз", "% 40");
    TempQuestDir dir;
    Quest quest = questOf(dir, rooms);
    // A fixed file name makes the line start with "data.mdb" instead of the temporary path.
    quest.fileName = QStringLiteral("data.mdb");
    std::vector<QString> lines;
    for (const Finding& finding : checkQuest(quest)) {
        // Only errors are kept, so the Ending note and any milder finding stay out of the compared
        // lines.
        if (finding.severity == Severity::Error)
            lines.push_back(findingLine(quest, finding));
    }
    EXPECT_EQ(lines, std::vector<QString>{QStringLiteral(
                         "data.mdb: комната 12 (ID 57), d2, оператор 1: ошибка V003: «% 40» ведёт "
                         "в комнату 40, а в квесте 15 комнат; игрок останется на месте, и «Идти» "
                         "перестанет действовать до новой игры")});
}

TEST(CheckLines, UnknownCommandWithThePlayersMessage)
{
    TempQuestDir dir;
    // Without a blank between "%" and "2" the statement is an unknown command, V007.
    Quest quest = questOf(dir, endingQuest("%2"));
    quest.fileName = QStringLiteral("data.mdb");
    const std::vector<Finding> findings = checkQuest(quest);
    // ASSERT stops the test before front() would read an empty vector.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findingLine(quest, findings.front()),
              QStringLiteral("data.mdb: комната 1 (ID 1), d2, оператор 1: ошибка V007: «%2» — "
                             "неизвестная команда; игрок покажет сообщение «Комманда %2 неверна! "
                             "Проверьте базу данных» и остановит сценарий"));
}

TEST(CheckLines, NullStoryNamesTheRunTimeError)
{
    TempQuestDir dir;
    // Room 2's story is reset to a null, which the line reports as V001 on hist with no statement
    // number.
    Quest quest = questOf(dir, with(endingQuest(), 2, [](RoomRow& r) { r.hist.reset(); }));
    quest.fileName = QStringLiteral("data.mdb");
    const std::vector<Finding> findings = checkQuest(quest);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findingLine(quest, findings.front()),
              QStringLiteral("data.mdb: комната 2 (ID 2), hist: ошибка V001: поле hist пусто "
                             "(NULL), а игрок читает его как текст; когда комната будет показана, "
                             "игрок завершится с ошибкой выполнения 94 («Недопустимое "
                             "использование Null»)"));
}

TEST(CheckQuestAsAWhole, EveryCheckFiresInOneQuest)
{
    // Every finding but the empty table (which leaves nothing else to check) and the quest
    // without an ending (this one has endings).
    std::vector<RoomRow> rooms(8);
    rooms[0].choice(1, "Вперёд", "% 40; % 2");      // V003
    rooms[0].choice(2, "Дом", "% дом; % 2");        // V004 V012
    rooms[0].choice(3, "Далеко", "% 70000");        // V005
    rooms[0].choice(4, "Ноль", "rand \"% 0,% 0\""); // V006 V018
    rooms[0].thing = "ключ";
    rooms[0].dthing = std::nullopt;                            // V002
    rooms[1].choice(1, "Странно", "%3");                       // V007
    rooms[1].choice(2, "Три", "rand \"% 1,% 2,% 3\"");         // V008
    rooms[1].choice(3, "Много", "% 3" + QString(32767, u';')); // V009
    rooms[1].choice(4, "Пусто", "% 3;; % 1");                  // V011
    rooms[2].choice(1, "Дальше", "rand \"end 4\"");            // V017
    rooms[2].choice(2, "ДАЛЬШЕ", "% 1");                       // V013
    rooms[2].choice(3, "Non", "rndm 5");                       // V015 V019
    rooms[2].choice(4, "Стоять", "");                          // V016
    rooms[2].thing = "стоять";                                 // V014
    rooms[3].hist.reset();                                     // V001, the ending V023
    rooms[4].choice(1, "Кругом", "% 5");                       // V020 V022
    rooms[5].choice(1, "Тупик", "% 7");                        // V021 via room 7
    rooms[6].choice(1, "Назад", "% 6");
    rooms[3].choice(1, "Ещё", "% 6");
    TempQuestDir dir;
    const Quest quest = questOf(dir, rooms);
    // A set of codes ignores how often each fires, but an extra code still fails the comparison.
    std::set<QString> codes;
    for (const Finding& finding : checkQuest(quest))
        codes.insert(finding.code);
    std::set<QString> expected;
    // Walks every enum value from NullField to Ending in turn, so any kind numbered inside that
    // range is expected here too; NoRooms is skipped because an empty table leaves nothing else to
    // check.
    for (int kind = int(K::NullField); kind <= int(K::Ending); ++kind) {
        if (K(kind) != K::NoRooms)
            expected.insert(findingCode(K(kind)));
    }
    EXPECT_EQ(codes, expected);
}

TEST(CheckQuestAsAWhole, DemoQuestHasNoErrorAndItsThreeEndings)
{
    const Quest quest = readQuest(QStringLiteral(VIRN_DEMO_QUEST));
    std::vector<FindingPlace> places = placesOf(checkQuest(quest));
    // The empty list means the demo quest has no finding except its endings.
    EXPECT_EQ(places, std::vector<FindingPlace>{});
    std::vector<int> endings;
    for (const Finding& finding : checkQuest(quest)) {
        if (finding.code == findingCode(K::Ending))
            endings.push_back(finding.room);
    }
    // The endings are compared in the order checkQuest reports them: rooms 13, 14 and 15.
    EXPECT_EQ(endings, (std::vector<int>{13, 14, 15}));
}

// A Jet quest and its conversion to our format give the same findings at the same rooms: only
// the IDs, which the conversion renumbers, may differ.
class JetAndConversion : public ::testing::TestWithParam<const char*>
{
};

TEST_P(JetAndConversion, GiveTheSameFindings)
{
    TempQuestDir dir;
    const QString path = dir.filePath();
    // ASSERT ends the test here if the fixture cannot be copied, so the check never runs on a
    // missing file.
    ASSERT_TRUE(QFile::copy(virn::testing::fixtureDir() + "/legacy/" + GetParam(), path));
    // Gives the owner write rights on the copy so the conversion can rewrite it in place at the
    // same path.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const std::vector<Finding> jet = checkQuest(readQuest(path));
    jetfile::convertToQuestFile(path);
    // Confirms the file at the same path now holds the SQLite format before it is checked again.
    ASSERT_EQ(questtable::detectFormat(path), questtable::FileFormat::Sqlite);
    const std::vector<Finding> converted = checkQuest(readQuest(path));
    ASSERT_EQ(jet.size(), converted.size());
    // A fixture without findings would make the element-by-element comparison pass with nothing
    // compared.
    EXPECT_FALSE(jet.empty());
    // Findings are compared position by position, so both runs must also report them in the same
    // order.
    for (size_t i = 0; i < jet.size(); ++i) {
        EXPECT_EQ(jet[i].code, converted[i].code);
        EXPECT_EQ(jet[i].room, converted[i].room);
        EXPECT_EQ(jet[i].field, converted[i].field);
        EXPECT_EQ(jet[i].statement, converted[i].statement);
        EXPECT_EQ(jet[i].message, converted[i].message);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetAndConversion,
                         ::testing::Values("legacy-jet4.mdb", "legacy-jet4-deleted.mdb",
                                           "legacy-jet4-large.mdb"),
                         [](const auto& info) { return virn::testing::caseName(info.param); });
