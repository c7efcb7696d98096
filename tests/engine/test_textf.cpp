#include "qtprinters.h"
#include "runtimeerror.h"
#include "testhelpers.h"
#include "textf.h"

#include <gtest/gtest.h>

using namespace virn;
using virn::testing::errorOf;

namespace {

struct StatementCase
{
    const char* name;
    QString script;
    qint16 n;
    QString command;
    QString argument;
};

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
    const StatementParts parts = ParseStatement(c.n, c.script);
    EXPECT_EQ(parts[0], c.command);
    EXPECT_EQ(parts[1], c.argument);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseStatementTest, ::testing::ValuesIn(kStatements),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace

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
    EXPECT_EQ(ParseStatement(1234, script)[1], "1234");
    EXPECT_EQ(ParseStatement(2000, script)[0], "");
}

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

TEST(SplitAlternatives, ThirdAlternativeAndCommaOverflowFail)
{
    EXPECT_EQ(errorOf([] { SplitAlternatives("% 1,% 2,% 3"); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorOf([] { SplitAlternatives("a,b, "); }), err::kSubscriptOutOfRange)
        << "a blank after the second comma is a character too";
    EXPECT_EQ(errorOf([] { SplitAlternatives("a,b" + QString(32766, u',')); }), 0);
    EXPECT_EQ(errorOf([] { SplitAlternatives("a,b" + QString(32767, u',')); }), err::kOverflow);
}
