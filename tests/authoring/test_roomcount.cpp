/*
 * Checks roomCountText against a table of counts and the Russian noun form that must follow each:
 * 1, 21 and 121 take «комната»; 2, 4, 22 and 1004 take «комнаты»; 0, 5, 11–15, 25, 111 and 112
 * take «комнат».
 */
#include "roomcount.h"

#include <gtest/gtest.h>

using virn::authoring::roomCountText;

TEST(RoomCount, TakesTheFormRussianGivesAfterTheNumber)
{
    const struct
    {
        int count;
        const char* text;
    } cases[] = {
        {0, "0 комнат"},     {1, "1 комната"},    {2, "2 комнаты"},     {4, "4 комнаты"},
        {5, "5 комнат"},     {11, "11 комнат"},   {12, "12 комнат"},    {14, "14 комнат"},
        {15, "15 комнат"},   {21, "21 комната"},  {22, "22 комнаты"},   {25, "25 комнат"},
        {111, "111 комнат"}, {112, "112 комнат"}, {121, "121 комната"}, {1004, "1004 комнаты"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roomCountText(c.count), QString::fromUtf8(c.text)) << c.count;
}
