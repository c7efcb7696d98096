#include "numbertext.h"
#include "runtimeerror.h"

#include <gtest/gtest.h>

using namespace virn;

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
    for (const auto& c : cases) {
        int raised = 0;
        try {
            textToInteger(c.text);
        } catch (const RuntimeError& e) {
            raised = e.number();
        }
        EXPECT_EQ(raised, c.error) << c.text.toStdString();
    }
}
