/*
 * Checks textToInteger, which turns text into an integer from -32768 to 32767 or raises an error
 * number that errorOf catches. The cases pin down how halves round, what may pad a number, which
 * decimal separators each locale takes, and which error wins when a text is both malformed and too
 * large.
 */
#include "numbertext.h"
#include "runtimeerror.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

using namespace virn;
using virn::testing::errorOf;

TEST(TextToInteger, AcceptedForms)
{
    const struct
    {
        QString text;
        int value;
    } cases[] = {
        {"3", 3},         {"  12  ", 12},     {"-7", -7},          {"+7", 7},
        {"007", 7},       {"2.5", 2},         {"3.5", 4},          {"-2.5", -2},
        {"2.51", 3},      {"2.4999", 2},      {".6", 1},           {"5.", 5},
        {"32767", 32767}, {"-32768", -32768}, {"32767.4", 32767},  {"-32768.5", -32768},
        {"0", 0},         {"-0.5", 0},        {"000000000001", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textToInteger(c.text), c.value) << c.text.toStdString();
}

// Only spaces may surround the number, so "\t3" is a mismatch, and a lone sign or point is no
// number. Overflow is judged after rounding, so 32767.5 becomes 32768 and overflows.
TEST(TextToInteger, RejectedForms)
{
    const struct
    {
        QString text;
        int error;
    } cases[] = {
        {"", err::kTypeMismatch},      {"   ", err::kTypeMismatch},
        {"три", err::kTypeMismatch},   {"3a", err::kTypeMismatch},
        {"1 2", err::kTypeMismatch},   {"--1", err::kTypeMismatch},
        {"1.2.3", err::kTypeMismatch}, {"-", err::kTypeMismatch},
        {".", err::kTypeMismatch},     {"\t3", err::kTypeMismatch},
        {"32768", err::kOverflow},     {"-32769", err::kOverflow},
        {"32767.5", err::kOverflow},   {"99999999999999999999", err::kOverflow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { textToInteger(c.text); }), c.error) << c.text.toStdString();
}

// The Russian locale takes both comma and point as the separator, while the C and US English
// locales reject a comma. A text that mixes both separators is rejected.
TEST(TextToInteger, DecimalSeparatorOfTheLocale)
{
    // 0 in `value` stands for the type-mismatch error.
    const struct
    {
        const char* name;
        QLocale locale;
        QString text;
        int value;
    } cases[] = {
        {"comma in a comma locale", QLocale(QLocale::Russian, QLocale::Russia), "2,5", 2},
        {"comma rounds up in a comma locale", QLocale(QLocale::Russian, QLocale::Russia), "3,5", 4},
        {"point in a comma locale", QLocale(QLocale::Russian, QLocale::Russia), "2.5", 2},
        {"point rounds up in a comma locale", QLocale(QLocale::Russian, QLocale::Russia), "2.6", 3},
        {"point in a point locale", QLocale::c(), "2.5", 2},
        {"point rounds up in a point locale", QLocale::c(), "3.5", 4},
        {"comma in a point locale", QLocale::c(), "2,5", 0},
        {"comma in an English locale", QLocale(QLocale::English, QLocale::UnitedStates), "2,5", 0},
        {"both separators in a comma locale", QLocale(QLocale::Russian, QLocale::Russia), "1,2.5",
         0},
    };
    for (const auto& c : cases) {
        if (c.value == 0)
            EXPECT_EQ(errorOf([&] { textToInteger(c.text, c.locale); }), err::kTypeMismatch)
                << c.name;
        else
            EXPECT_EQ(textToInteger(c.text, c.locale), c.value) << c.name;
    }
}

// Leading zeros do not count toward the range, so a ten-digit text can still be 32767. The whole
// fraction is read before rounding, so 2.50000000001 lies past the half and gives 3.
TEST(TextToInteger, LongDigitRunsAndWhichErrorComesFirst)
{
    // 0 in `error` stands for no error.
    const struct
    {
        const char* text;
        int value;
        int error;
    } cases[] = {
        {"0000032767", 32767, 0},
        {"0000032768", 0, err::kOverflow},
        {"00000000000000000000", 0, 0},
        {"-000000.5", 0, 0},
        {"1.99999999999", 2, 0},
        {"2.50000000001", 3, 0},
        {"123456", 0, err::kOverflow},
        {"123456x", 0, err::kTypeMismatch}, // a wrong character is found before the range
        {"123456.7.8", 0, err::kTypeMismatch},
        {"3.5 x", 0, err::kTypeMismatch},
    };
    for (const auto& c : cases) {
        if (c.error == 0)
            EXPECT_EQ(textToInteger(QString::fromUtf8(c.text), QLocale::c()), c.value) << c.text;
        else
            EXPECT_EQ(errorOf([&] { textToInteger(QString::fromUtf8(c.text), QLocale::c()); }),
                      c.error)
                << c.text;
    }
    // A separator that is not ASCII, in a locale that has one.
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // The separator is taken from the locale itself, and halves still round to even: 2 and a half
    // gives 2, and 3 and a half gives 4.
    const QString half = QStringLiteral("2") + arabic.decimalPoint() + QStringLiteral("5");
    EXPECT_EQ(textToInteger(half, arabic), 2);
    EXPECT_EQ(
        textToInteger(QStringLiteral("3") + arabic.decimalPoint() + QStringLiteral("5"), arabic),
        4);
}
