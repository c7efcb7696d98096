/*
 * Tests the script text parsers. ParseStatement splits statement n into a command and an argument,
 * CountSeparators counts semicolons, SplitAlternatives splits text at commas into two parts,
 * StatementWalk steps through statements in order, and commandOf maps a word to a Command. Table
 * cases pin the edge rules: quotes, double spaces, trailing commas, and counts past 32767.
 * Randomized scripts built from the parser's significant pieces check ParseStatement, statementAt,
 * nextStatementStart and StatementWalk against literalParseStatement, which transcribes the rules
 * directly.
 */
#include "command.h"
#include "qtprinters.h"
#include "runtimeerror.h"
#include "scriptgenerator.h"
#include "statementwalk.h"
#include "testhelpers.h"
#include "textf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace virn;
using virn::testing::errorOf;

namespace {

// One ParseStatement case. name also labels the test instance, n is the statement number, and
// command and argument are the expected parts 0 and 1.
struct StatementCase
{
    const char* name;
    QString script;
    qint16 n;
    QString command;
    QString argument;
};

// The expected parts follow literalParseStatement. Statement n starts after the n-th semicolon,
// counted with no regard to quotes, and leading spaces are skipped. The first space switches to
// the argument and the second ends it. After an opening quote the next character is always taken,
// so the pair of quotes in msg ""x y" z yields the argument "x y with its quote.
const StatementCase kStatements[] = {
    {"single statement without semicolon", "% 3", 0, "%", "3"},
    {"worked example, statement 0", "msg \"хахаха\"; rand \"% 7,% 5\";", 0, "msg", "хахаха"},
    {"worked example, space after semicolon skipped", "msg \"хахаха\"; rand \"% 7,% 5\";", 1,
     "rand", "% 7,% 5"},
    {"worked example, after the last semicolon", "msg \"хахаха\"; rand \"% 7,% 5\";", 2, "", ""},
    {"beyond the last semicolon", "% 1;% 2", 5, "", ""},
    {"negative statement number", "% 1;% 2", -1, "", ""},
    {"empty script", "", 0, "", ""},
    {"spaces only", "    ", 0, "", ""},
    {"two spaces end the statement", "%  3", 0, "%", ""},
    {"command against its argument", "%3", 0, "%3", ""},
    {"word after the argument ignored", "% 3 и дальше", 0, "%", "3"},
    {"quoted text joined with the letters around it", "msg ab\"c d\"ef", 0, "msg", "abc def"},
    {"empty pair of quotes runs on to the next quote", "msg \"\"x y\" z", 0, "msg", "\"x y"},
    {"empty pair of quotes at the end", "msg \"\"", 0, "msg", "\""},
    {"quoted semicolon is text in its statement", "msg \"a;b\"; % 2", 0, "msg", "a;b"},
    {"quoted semicolon still counts for later statements", "msg \"a;b\"; % 2", 1, "b; % 2", ""},
    {"unclosed quote runs to the end", "msg \"a; b", 0, "msg", "a; b"},
    {"line break after a semicolon is part of the command", "% 1;\r\n% 2", 1, "\r\n%", "2"},
    {"tab is an ordinary character", "\t% 1", 0, "\t%", "1"},
    {"trailing spaces not trimmed here", "  msg\"  x  \"", 0, "msg  x  ", ""},
    {"quote right after a quote is stored", "msg \"\"\"", 0, "msg", "\""},
};

class ParseStatementTest : public ::testing::TestWithParam<StatementCase>
{
};

TEST_P(ParseStatementTest, Parts)
{
    const StatementCase& c = GetParam();
    // Index 0 holds the command and index 1 the argument; a part the statement lacks stays empty.
    const StatementParts parts = ParseStatement(c.n, c.script);
    EXPECT_EQ(parts[0], c.command);
    EXPECT_EQ(parts[1], c.argument);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseStatementTest, ::testing::ValuesIn(kStatements),
                         [](const auto& info) { return virn::testing::caseName(info.param.name); });

} // namespace

// Semicolons inside quotes count too. 32767 still fits the qint16 result, and one more raises
// err::kOverflow.
TEST(CountSeparators, CountsQuotedSemicolonsAndOverflowsAt32768)
{
    EXPECT_EQ(CountSeparators("% 3"), 0);
    EXPECT_EQ(CountSeparators("msg \"a;b\"; % 2;"), 3);
    EXPECT_EQ(CountSeparators(QString(32767, u';')), 32767);
    EXPECT_EQ(errorOf([] { CountSeparators(QString(32768, u';')); }), err::kOverflow);
}

TEST(ParseStatement, FindsALateStatementInALongScript)
{
    QString script;
    for (int i = 0; i < 2000; ++i)
        script += QStringLiteral("msg \"%1\";").arg(i);
    // Each of the 2000 statements is msg "i";, so statement 1234 has argument 1234. Statement 2000
    // lies after the last semicolon and has an empty command.
    EXPECT_EQ(ParseStatement(1234, script)[1], "1234");
    EXPECT_EQ(ParseStatement(2000, script)[0], "");
}

// Only the first comma splits. Spaces are kept, and commas at the very end are dropped before
// splitting.
TEST(SplitAlternatives, Cases)
{
    const struct
    {
        const char* name;
        QString text;
        QString first;
        QString second;
    } cases[] = {
        {"two alternatives", "% 2,% 3", "% 2", "% 3"},
        {"space after the comma kept", "% 2, % 3", "% 2", " % 3"},
        {"no comma", "% 2", "% 2", ""},
        {"comma at the very end dropped", "% 2,% 3,", "% 2", "% 3"},
        {"several commas at the end dropped", "a,b,,,", "a", "b"},
        {"empty text", "", "", ""},
    };
    for (const auto& c : cases) {
        const Alternatives alternatives = SplitAlternatives(c.text);
        EXPECT_EQ(alternatives[0], c.first) << c.name;
        EXPECT_EQ(alternatives[1], c.second) << c.name;
    }
}

// A third non-empty part raises err::kSubscriptOutOfRange. "a,b" plus 32766 commas is 32767 commas
// in all and still passes, while one more comma overflows.
TEST(SplitAlternatives, ThirdAlternativeAndCommaOverflowFail)
{
    EXPECT_EQ(errorOf([] { SplitAlternatives("% 1,% 2,% 3"); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorOf([] { SplitAlternatives("a,b, "); }), err::kSubscriptOutOfRange)
        << "a blank after the second comma is a character too";
    EXPECT_EQ(errorOf([] { SplitAlternatives("a,b" + QString(32766, u',')); }), 0);
    EXPECT_EQ(errorOf([] { SplitAlternatives("a,b" + QString(32767, u',')); }), err::kOverflow);
}

namespace {

// The statement rules written out literally, positions counted from 1 and statement n found
// by counting semicolons from the start on every call; the reference for the parsers above.
StatementParts literalParseStatement(qint16 n, const QString& script)
{
    StatementParts parts;
    const qsizetype length = script.size();
    auto at = [&](qsizetype position) { return script.at(position - 1); };

    qsizetype start = 1;
    // A negative n starts past the end, so both parts stay empty.
    if (n < 0) {
        start = length + 1;
    } else if (n > 0 && length > 0) {
        start = length + 1;
        qsizetype seen = 0;
        for (qsizetype j = 1; j <= length; ++j) {
            if (at(j) == u';' && ++seen == n) {
                start = j + 1;
                break;
            }
        }
    }
    while (start <= length && at(start) == u' ')
        ++start;

    // k selects the part being filled: the first space moves to the argument, and the second ends
    // the statement.
    int k = 0;
    for (qsizetype j = start; j <= length; ++j) {
        const QChar ch = at(j);
        if (ch == u';')
            break;
        if (ch == u' ') {
            if (++k == 2)
                break;
        } else if (ch == u'"') {
            // The character right after an opening quote is appended even if it is itself a quote
            // or a semicolon.
            ++j;
            if (j <= length)
                parts[k].append(at(j++));
            while (j <= length && at(j) != u'"')
                parts[k].append(at(j++));
            // An unclosed quote ends the statement at the end of the script.
            if (j > length)
                break;
        } else {
            parts[k].append(ch);
        }
    }
    return parts;
}

// Scripts made of the characters and words that mean something to the parser.
QString generatedScript(std::mt19937& random)
{
    // Repeated entries make semicolons, spaces and quotes come up more often than words.
    static const QString kPieces[] = {";", ";",    " ",   " ", "  ", "\"", "\"", ",",  "msg",
                                      "%", "rand", "end", "x", "7",  "ж",  "\t", ";;", " ; "};
    return virn::testing::generatedScript(random, kPieces, 30);
}

} // namespace

// For each script, count() must equal statementCount, and next() must yield each statement's parts
// in order with number() counting from 1. anyCommandAfter() must be true exactly when some later
// statement has a non-empty command.
TEST(StatementWalk, TakesTheStatementsThatRunScriptCountsAndParses)
{
    std::mt19937 random(20261217);
    StatementParts parts;
    for (int round = 0; round < 5000; ++round) {
        const QString script = generatedScript(random);
        const qint16 count = statementCount(script);
        std::vector<StatementParts> expected;
        for (qint16 n = 0; n < count; ++n)
            expected.push_back(literalParseStatement(n, script));
        StatementWalk walk(script);
        ASSERT_EQ(walk.count(), count) << script.toStdString();
        for (qint16 n = 0; n < count; ++n) {
            ASSERT_TRUE(walk.next(parts)) << script.toStdString() << " statement " << n;
            ASSERT_EQ(walk.number(), n + 1);
            ASSERT_EQ(parts, expected[size_t(n)]) << script.toStdString() << " statement " << n;
            const bool later = std::any_of(expected.begin() + n + 1, expected.end(),
                                           [](const StatementParts& p) { return !p[0].isEmpty(); });
            ASSERT_EQ(walk.anyCommandAfter(), later) << script.toStdString() << " statement " << n;
        }
        // Once every counted statement has been taken, next() returns false.
        ASSERT_FALSE(walk.next(parts)) << script.toStdString();
    }
}

// n runs from -2 to two past the semicolon count, covering negative and out-of-range numbers.
// start advances one statement at a time through nextStatementStart, so statementAt is checked at
// positions reached by walking rather than by counting from the start.
TEST(ParseStatement, AgreesWithTheLiteralRulesOnGeneratedScripts)
{
    std::mt19937 random(20261216);
    // One pair of parts reused over every statement of every script, as the check walks them.
    StatementParts reused;
    for (int round = 0; round < 20000; ++round) {
        const QString script = generatedScript(random);
        const qint16 separators = CountSeparators(script);
        qsizetype start = 0;
        for (qint16 n = -2; n <= separators + 2; ++n) {
            const StatementParts expected = literalParseStatement(n, script);
            ASSERT_EQ(ParseStatement(n, script), expected)
                << script.toStdString() << " statement " << n;
            if (n < 0)
                continue;
            // Statement 0 begins at position 0; each later one begins where nextStatementStart
            // moves start.
            if (n > 0)
                start = nextStatementStart(script, start);
            ASSERT_EQ(statementAt(script, start), expected)
                << script.toStdString() << " statement " << n << " from " << start;
            // Filling the reused parts must give the same result as a fresh call, whatever the
            // previous statement left in them.
            statementAt(script, start, reused);
            ASSERT_EQ(reused, expected) << script.toStdString() << " statement " << n;
        }
    }
}

TEST(StatementWalk, StartsAndEnds)
{
    EXPECT_EQ(nextStatementStart("", 0), 0) << "an empty script has nowhere to go";
    EXPECT_EQ(nextStatementStart("a;b", 0), 2);
    EXPECT_EQ(nextStatementStart("a;b", 2), 3) << "no semicolon left: the end";
    EXPECT_EQ(nextStatementStart("a;b", 3), 3) << "the end stays the end";
    // The semicolon inside the quotes sits at index 2, so the next start is 3.
    EXPECT_EQ(nextStatementStart("\"a;b\";c", 0), 3) << "quotes do not hide a semicolon";
    EXPECT_EQ(statementAt("a b", 3), (StatementParts{"", ""}));
}

TEST(CommandOf, ComparesTheLowerCasedCommand)
{
    const struct
    {
        const char16_t* text;
        Command command;
    } cases[] = {
        {u"%", Command::GoTo},
        {u"MSG", Command::Message},
        {u"Rndm", Command::RandomRoom},
        {u"rAnD", Command::RandomBranch},
        {u"End", Command::End},
        {u"", Command::Unrecognised},
        {u"ends", Command::Unrecognised},
        {u"msg ", Command::Unrecognised},      // the caller trims first
        {u"\u0415nd", Command::Unrecognised},  // a Cyrillic capital Ie, not E
        {u"\u212Aend", Command::Unrecognised}, // the Kelvin sign lowers to k
        {u"\u0130msg", Command::Unrecognised}, // a long text is lowered as a whole
        {u"%%", Command::Unrecognised},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(commandOf(text), c.command) << text.toStdString();
        // The QStringView overload must agree with lowering the whole text first.
        EXPECT_EQ(commandOf(QStringView(text)), commandOf(text.toLower())) << text.toStdString();
    }
}
