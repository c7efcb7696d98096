/*
 * Checks ClassicRandom against fixed reference values. A positive argument steps the sequence,
 * zero repeats the current value, and a negative argument gives a value set by the argument alone.
 * reseedFrom replaces only the middle bytes of the state.
 */
#include "randomsource.h"

#include <gtest/gtest.h>

using virn::ClassicRandom;

TEST(ClassicRandom, ReferenceSequenceFromProgramStart)
{
    ClassicRandom random;
    for (float expected : {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f})
        EXPECT_NEAR(random.Draw(1), expected, 5e-7);
    // After five steps, Draw(0) must return the same value twice without advancing.
    const float current = random.Draw(0);
    EXPECT_EQ(random.Draw(0), current) << "x = 0 repeats without stepping";
}

TEST(ClassicRandom, ZeroAndNegativeArguments)
{
    // A fresh generator's Draw(0) already has a fixed value before any step.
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

TEST(ClassicRandom, ReseedFromAKnownTime)
{
    // 12:34:56.789: the seconds' bits 0x4730F0CA fold into 0xB7FA in the middle of the state.
    ClassicRandom random;
    random.reseedFrom(45296.789f);
    EXPECT_EQ(random.state(), 0xB7FA00u);
    // 16777216 is 2^24, so the first draw after reseeding is a whole multiple of 2^-24.
    EXPECT_FLOAT_EQ(random.Draw(1), 241859.0f / 16777216.0f);

    ClassicRandom later;
    later.Draw(1);
    const quint32 before = later.state();
    later.reseedFrom(45296.789f);
    EXPECT_EQ(later.state(), (before & 0xFF0000FFu) | 0xB7FA00u)
        << "the outer bytes of the state stay as the sequence left them";
}
