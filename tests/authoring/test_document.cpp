// The findings of the check at their places in the text, the line and column of a place, the
// quick fix of a «Non», and virnquest check on a text file.
#include "check.h"
#include "markedtext.h"
#include "placedfinding.h"
#include "quickfix.h"
#include "tempquest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using virn::testing::marked;
using namespace virn::document;
using virn::textform::readText;

namespace {

// A room whose every field is set, so that only the finding under test is made.
const char* const kRoomTail = "  hist: История\n  q2: non\n  q3: non\n  q4: non\n  d2: ''\n"
                              "  d3: ''\n  d4: ''\n  thing: non\n  dthing: ''\n";

// One placement case: the finding code to look for, and rooms whose ⟦ ⟧ brackets mark the span
// that the first finding of that code must cover.
struct PlacedCase
{
    const char* name;
    const char* code;
    const char* text; ///< the rooms; the place of the finding marked
};

// The marked spans run from a single statement, through a statement spread over the lines of a
// block and one inside a rand string, to a field's value, and to the whole room entry when a field
// is missing.
const PlacedCase kPlacedCases[] = {
    {"statementInAScript", "V003",
     "- ID: 1\n  capt: Начало\n  q1: Идти\n  d1: msg \"Ёж, ещё\"; ⟦% 99⟧; end 1\n"},
    {"statementInABlock", "V007",
     "- ID: 1\n  capt: Начало\n  q1: Идти\n  d1: !lf |\n    msg Раз; % 1; ⟦прыг 3\n    msg два⟧\n"},
    {"statementInsideRand", "V003",
     "- ID: 1\n  capt: Начало\n  q1: Идти\n  d1: msg а; ⟦rand \"% 1,% 40\"⟧\n"},
    {"fieldValue", "V015", "- ID: 1\n  capt: Начало\n  q1: ⟦\" Non\"⟧\n  d1: end 1\n"},
    {"roomEntryForAMissingField", "V001", "⟦- ID: 1\n  capt: Начало\n  q1: Идти\n  d1: end 1\n⟧"},
};

class PlacedFindings : public ::testing::TestWithParam<PlacedCase>
{
};

TEST_P(PlacedFindings, standAtTheirStatementFieldOrRoom)
{
    QByteArray source(GetParam().text);
    // A missing field is the finding of the last case; the others have every field.
    if (std::string(GetParam().name) != "roomEntryForAMissingField")
        source += kRoomTail;
    // marked gives back the text without the brackets together with the bracketed span, and that
    // text is what is parsed, so the offsets match.
    const auto expected = marked(source.constData());
    const auto read = readText(expected.text);
    ASSERT_TRUE(read.errors.empty()) << read.errors.front().message.toStdString();
    // Only findings of the case's code are kept, and the first of them, in the order placeFindings
    // returns, must cover exactly the marked span.
    const auto placed = placeFindings(read, virn::authoring::checkQuest(read.quest));
    std::vector<TextSpan> spans;
    for (const PlacedFinding& p : placed) {
        if (p.finding.code == QLatin1String(GetParam().code))
            spans.push_back(p.span);
    }
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.front(), expected.spans.front())
        << expected.text.mid(spans.front().begin, spans.front().size()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Findings, PlacedFindings, ::testing::ValuesIn(kPlacedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlacedFindings, aFindingOfTheWholeQuestStandsAtTheStart)
{
    // A text with no rooms still gives at least one finding, and the first is placed at the empty
    // span at offset 0.
    const auto read = readText("# пусто\n[]\n");
    const auto placed = placeFindings(read, virn::authoring::checkQuest(read.quest));
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.front().span, (TextSpan{0, 0}));
}

TEST(LineColumn, countsLinesAndCodePoints)
{
    // Offsets are UTF-8 bytes. а and б take 2 bytes each, so offset 4 is the \r at column 3, and
    // \r\n together end the first line. 🙂 takes bytes 10 to 13 but counts as one column, so x at
    // 14 is column 4. Offset 99, past the end, gives column 4 of the third line, one place after
    // "end".
    const QByteArray text = "аб\r\nЁж🙂x\nend";
    const struct
    {
        qsizetype offset;
        LineColumn expected;
    } cases[] = {
        {0, {1, 1}},  {2, {1, 2}},  {4, {1, 3}},  {6, {2, 1}},  {8, {2, 2}},
        {10, {2, 3}}, {14, {2, 4}}, {16, {3, 1}}, {99, {3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineColumn(text, c.offset), c.expected) << c.offset;
}

TEST(QuickFix, turnsANearMissOfNonIntoNonAndNothingElse)
{
    // Room 1's caption 'NON ' is a near miss of non, and room 2 goes with % 5 where only two rooms
    // exist; of all the findings, exactly one may offer a fix.
    const QByteArray text = QByteArray("- ID: 1\n  capt: Начало\n  q1: 'NON '\n  d1: end 1\n") +
                            kRoomTail + "- ID: 2\n  capt: Начало\n  q1: Идти\n  d1: % 5\n" +
                            kRoomTail;
    const auto read = readText(text);
    int fixes = 0;
    for (const PlacedFinding& p : placeFindings(read, virn::authoring::checkQuest(read.quest))) {
        const auto fix = quickFix(read, p);
        if (!fix)
            continue;
        ++fixes;
        QByteArray fixed = text;
        // The fix replaces its span, quotes included, with the new text, so the line becomes q1:
        // non and reads back as the caption non.
        fixed.replace(fix->span.begin, fix->span.size(), fix->newText);
        EXPECT_TRUE(fixed.startsWith("- ID: 1\n  capt: Начало\n  q1: non\n  d1: end 1\n"));
        EXPECT_EQ(readText(fixed).quest.room(1).captions[0], QStringLiteral("non"));
    }
    EXPECT_EQ(fixes, 1);
}

// The real program on a text file: each finding and each damage at FILE:LINE:COLUMN.
TEST(CheckCommand, printsTheFindingsOfATextFileAtTheirLinesAndColumns)
{
    virn::testing::TempQuestDir dir;
    const QString path = dir.path() + QStringLiteral("/квест.yaml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Room 1 with the tail fills the first thirteen lines, so room 2's unknown field cap is on the
    // sixteenth line at column 3. In the fourth line, "% 99" starts at column 15 because Ё and ж
    // count one column each.
    file.write(QByteArray("- ID: 1\n  capt: Начало\n  q1: Идти\n  d1: msg Ёж; % 99\n") + kRoomTail +
               "- ID: 2\n  capt: b\n  cap: c\n");
    file.close();
    QProcess check;
    check.start(QStringLiteral(VIRNQUEST), {QStringLiteral("check"), path});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    EXPECT_EQ(check.exitCode(), 1);
    EXPECT_TRUE(out.contains(path + QStringLiteral(":16:3: ошибка: неизвестное поле «cap»")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(path + QStringLiteral(":4:15: комната 1 (ID 1), d1, оператор 2: "
                                                   "ошибка V003: «% 99»")))
        << out.toStdString();

    // With --format=json the same places come back as numbers; endColumn 19 is one past "% 99",
    // which covers columns 15 to 18.
    check.start(QStringLiteral(VIRNQUEST),
                {QStringLiteral("check"), QStringLiteral("--format=json"), path});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QJsonObject json = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
    bool found = false;
    const QJsonArray findings = json.value(QStringLiteral("findings")).toArray();
    for (const auto& item : findings) {
        const QJsonObject f = item.toObject();
        if (f.value(QStringLiteral("code")).toString() != QLatin1String("V003"))
            continue;
        found = true;
        EXPECT_EQ(f.value(QStringLiteral("startLine")).toInt(), 4);
        EXPECT_EQ(f.value(QStringLiteral("startColumn")).toInt(), 15);
        EXPECT_EQ(f.value(QStringLiteral("endColumn")).toInt(), 19);
    }
    EXPECT_TRUE(found);
    // The unknown field is reported as a text error, kept apart from the findings, at the same
    // sixteenth line.
    const QJsonArray textErrors = json.value(QStringLiteral("textErrors")).toArray();
    ASSERT_FALSE(textErrors.isEmpty());
    EXPECT_EQ(textErrors.first().toObject().value(QStringLiteral("startLine")).toInt(), 16);
}

} // namespace
