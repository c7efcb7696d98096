#include "randomsource.h"

#include <gtest/gtest.h>

using virn::ClassicRandom;

TEST(ClassicRandom, ReferenceSequenceFromProgramStart)
{
    ClassicRandom random;
    for (float expected : {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f})
        EXPECT_NEAR(random.Draw(1), expected, 5e-7);
    const float current = random.Draw(0);
    EXPECT_EQ(random.Draw(0), current) << "x = 0 repeats without stepping";
}

TEST(ClassicRandom, ZeroAndNegativeArguments)
{
    EXPECT_FLOAT_EQ(ClassicRandom().Draw(0), 0.01953125f);
    const struct
    {
        float x;
        float expected;
    } cases[] = {{-1, 0.224007f}, {-2, 0.7133257f}, {-10, 0.3276443f}};
    for (const auto& c : cases) {
        ClassicRandom fresh;
        fresh.Draw(1); // a negative argument fixes the result whatever came before
        EXPECT_NEAR(fresh.Draw(c.x), c.expected, 5e-7) << c.x;
    }
}

TEST(ClassicRandom, ReseedReplacesTheMiddleBitsOnly)
{
    ClassicRandom random;
    const quint32 before = random.state();
    random.reseedFrom(45296.789f);
    EXPECT_EQ(random.state() & 0xFF0000FFu, before & 0xFF0000FFu);
    const float r = random.Draw(1);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
}
