// The places the text form's reader keeps: entries, keys, values and statements of scripts,
// written as texts with their expected places marked, and the errors at their places.
#include "command.h"
#include "markedtext.h"
#include "questbuilder.h"
#include "textform.h"
#include "textformreader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using virn::testing::marked;
using namespace virn::textform;

namespace {

using Select = std::function<std::vector<TextSpan>(const ReadText&)>;

Select statementsOf(int room, const char* field)
{
    return [=](const ReadText& read) {
        return read.places.at(size_t(room))
            .fields.at(size_t(fieldIndex(QString::fromUtf8(field))))
            .statements;
    };
}

Select keyAndValueOf(int room, const char* field)
{
    return [=](const ReadText& read) {
        const FieldPlace& place =
            read.places.at(size_t(room)).fields.at(size_t(fieldIndex(QString::fromUtf8(field))));
        return std::vector<TextSpan>{place.key, place.value};
    };
}

std::vector<TextSpan> entries(const ReadText& read)
{
    std::vector<TextSpan> spans;
    for (const RoomPlace& place : read.places)
        spans.push_back(place.entry);
    return spans;
}

std::vector<TextSpan> errors(const ReadText& read)
{
    std::vector<TextSpan> spans;
    for (const TextIssue& issue : read.errors)
        spans.push_back(issue.span);
    return spans;
}

struct PlaceCase
{
    const char* name;
    const char* text;
    Select select;
};

std::string show(const QByteArray& text, const std::vector<TextSpan>& spans)
{
    std::string out;
    for (const TextSpan& s : spans)
        out += "[" + std::to_string(s.begin) + "," + std::to_string(s.end) + ")«" +
               text.mid(s.begin, s.size()).toStdString() + "» ";
    return out;
}

const PlaceCase kPlaces[] = {
    {"plainCyrillic", "- ID: 1\n  d1: ⟦msg Привет, мир⟧; ⟦% 2⟧\n", statementsOf(0, "d1")},
    {"emptyStatements", "- ID: 1\n  d1: ⟦msg a⟧;⟦⟧;⟦⟧\n", statementsOf(0, "d1")},
    {"doubleQuotedEscapes", "- ID: 1\n  d2: \"⟦msg \\\"Ёлка\\\"⟧;⟦\\x25 3⟧; ⟦end\\t4⟧\"\n",
     statementsOf(0, "d2")},
    {"singleQuoted", "- ID: 1\n  d3: '⟦msg ''да''⟧; ⟦% 2⟧'\n", statementsOf(0, "d3")},
    {"literalBlockAcrossLines",
     "- ID: 1\n  dthing: !lf |\n    ⟦msg Раз⟧; ⟦% 2\n    % 3⟧\n  thing: дверь\n",
     statementsOf(0, "dthing")},
    {"crlfBlock", "- ID: 1\r\n  d4: !crlf |\r\n    ⟦msg Да⟧;⟦end 5⟧\r\n", statementsOf(0, "d4")},
    {"crlfDocument", "- ID: 1\r\n  capt: Начало\r\n  d1: ⟦msg Ёж⟧; ⟦end 3⟧\r\n",
     statementsOf(0, "d1")},
    {"foldedPlain", "- ID: 1\n  d1: ⟦msg a⟧; ⟦b\n    c⟧\n", statementsOf(0, "d1")},
    {"foldedDoubleQuoted", "- ID: 1\n  d1: \"⟦msg a⟧;   ⟦b\n    c⟧\"\n", statementsOf(0, "d1")},
    {"flowRoom", "- {ID: 1, d1: \"⟦% 2⟧;⟦end 3⟧\"}\n", statementsOf(0, "d1")},
    {"keyAndQuotedValue", "- ID: 1\n  ⟦capt⟧: ⟦\"Ночная дорога\"⟧ # заголовок\n",
     keyAndValueOf(0, "capt")},
    {"keyAndTaggedBlock", "- ID: 1\n  ⟦hist⟧: ⟦!crlf |\n    Ночь.\n    Дорога.⟧\n  q1: a\n",
     keyAndValueOf(0, "hist")},
    {"nullWritten", "- ID: 1\n  ⟦q1⟧: ⟦~⟧\n", keyAndValueOf(0, "q1")},
    {"nullByNothing", "- ID: 1\n  ⟦q1⟧:⟦⟧\n  q2: a\n", keyAndValueOf(0, "q1")},
    {"entriesWithComments",
     "# шапка\n\n⟦- ID: 1\n  capt: a\n  # внутри\n  hist: b\n⟧\n# о второй\n⟦- ID: 2\n⟧", entries},
    {"entriesAfterBom", "\xef\xbb\xbf⟦- ID: 1\n⟧⟦- ID: 2\n  capt: Б\n⟧", entries},
    {"unknownKey", "- ID: 1\n  ⟦cap⟧: x\n- ID: 2\n", errors},
    {"nestedValue", "- ID: 1\n  capt:\n    ⟦a: b⟧\n", errors},
    {"tabInIndentation", "- ID: 1\n  capt: a\n- ID: 2\n⟦\tcapt: b⟧\n- ID: 3\n", errors},
    {"unclosedQuote", "- ID: 1\n⟦  capt: \"Привет⟧\n  hist: x\n- ID: 2\n  capt: y\n", errors},
    {"badIdAndOrder", "- ID: ⟦x⟧\n- ID: 5\n- ID: ⟦3⟧\n", errors},
};

class Places : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(Places, standWhereTheMarksAre)
{
    const auto expected = marked(GetParam().text);
    const ReadText read = readText(expected.text);
    const std::vector<TextSpan> spans = GetParam().select(read);
    EXPECT_EQ(spans, expected.spans) << "read:     " << show(expected.text, spans)
                                     << "\nexpected: " << show(expected.text, expected.spans);
}

INSTANTIATE_TEST_SUITE_P(Texts, Places, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

QByteArray demoText()
{
    QFile file(QStringLiteral(VIRN_DEMO_TEXT));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(Reader, splitsEachScriptAsTheEngineCountsItsStatements)
{
    const QByteArray text = demoText() + "- ID: 99\n  d1: 'rand \"% 1;% 2,% 3\";;'\n";
    const ReadText read = readText(text);
    ASSERT_TRUE(read.errors.empty());
    for (size_t r = 0; r < read.quest.rooms.size(); ++r) {
        for (int f = 0; f < kFieldCount; ++f) {
            const virn::NullableText& value = *read.quest.rooms[r].fields().at(size_t(f) + 1);
            if (!isScriptField(f) || !value)
                continue;
            const FieldPlace& place = read.places[r].fields[size_t(f)];
            EXPECT_EQ(qsizetype(place.statements.size()), virn::statementCount(*value))
                << "room " << r + 1 << " " << fieldName(f).toStdString();
            for (const TextSpan& s : place.statements)
                EXPECT_TRUE(place.value.encloses(s));
        }
    }
}

TEST(Reader, readsOneEntryAgainWithThePlacesOfTheWholeText)
{
    const QByteArray text = demoText();
    const ReadText whole = readText(text);
    const std::vector<TextSpan> spans = roomEntries(text);
    ASSERT_EQ(spans.size(), whole.places.size());
    for (size_t e = 0; e < spans.size(); ++e) {
        const ReadText one = readText(text, spans[e]);
        ASSERT_EQ(one.quest.rooms.size(), 1U);
        EXPECT_EQ(one.places[0].entry, whole.places[e].entry);
        for (int f = 0; f < kFieldCount; ++f) {
            EXPECT_EQ(one.places[0].fields[size_t(f)].value,
                      whole.places[e].fields[size_t(f)].value);
            EXPECT_EQ(one.places[0].fields[size_t(f)].statements,
                      whole.places[e].fields[size_t(f)].statements);
        }
        EXPECT_EQ(virn::testing::fieldsOf(one.quest.rooms[0]),
                  virn::testing::fieldsOf(whole.quest.rooms[e]));
    }
}

TEST(Reader, readsTheRoomsAfterADamageAndReportsItWithFromTextsLine)
{
    // A tab in the indentation of room 2 stops the parser; rooms 1 and 3 still read.
    const QByteArray text =
        "- ID: 1\n  capt: Первая\n- ID: 2\n\tcapt: b\n- ID: 3\n  capt: Третья\n";
    const ReadText read = readText(text);
    ASSERT_EQ(read.quest.roomCount(), 3);
    EXPECT_EQ(read.quest.room(1).capt, QStringLiteral("Первая"));
    EXPECT_EQ(read.quest.room(3).capt, QStringLiteral("Третья"));
    ASSERT_FALSE(read.errors.empty());
    try {
        (void)fromText(text);
        ADD_FAILURE() << "a damaged text read";
    } catch (const TextError& e) {
        EXPECT_EQ(e.line(), read.errors.front().line);
        EXPECT_EQ(e.message(), read.errors.front().message);
        EXPECT_EQ(e.line(), 4);
    }
}

} // namespace

TEST(Reader, keepsEachStatementOfABlockInsideItsValue)
{
    for (const QByteArray& text : {QByteArray("- d3: |\n   \"\n"), QByteArray("- d3: |\n   a\n"),
                                   QByteArray("- ID: 1\n  d3: |\n     \"x\n")}) {
        const ReadText read = readText(text);
        ASSERT_EQ(read.places.size(), 1U) << text.toStdString();
        const FieldPlace& place = read.places[0].fields[size_t(fieldIndex(u"d3"))];
        for (const TextSpan& s : place.statements)
            EXPECT_TRUE(place.value.encloses(s)) << show(text, {place.value, s});
    }
}
