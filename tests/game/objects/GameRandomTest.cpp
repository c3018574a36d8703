/*
 * Checks the seeded random draws against known numbers. Draws advance the shared g_nRandomSeed, so
 * a result depends on how many came before it, and the tests start from seed 0. The table checks
 * the draws spent as well as the value, since an extra draw would shift whatever follows.
 */
#include "game/objects/GameRandom.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

class GameRandomTest : public testing::Test
{
protected:
    GameRandomTest() { g_nRandomSeed = 0; }
};

TEST_F(GameRandomTest, TheSequenceFromSeedZero)
{
    EXPECT_EQ(getRand(), 15470);
    EXPECT_EQ(g_nRandomSeed, 1013904223u);
    EXPECT_EQ(getRand(), 18256);
}

TEST_F(GameRandomTest, RangesTakeTheDrawsTheyShould)
{
    struct Case
    {
        const char* name;
        int (*draw)();
        int expected;
        /// Draws taken: the seed afterwards is that of the sequence from 0 after as many draws.
        int draws;
    };
    const Case cases[] = {
        {"getRand(3, 3)", [] { return getRand(3, 3); }, 3, 2},
        {"getRand(0, 9) uses the second draw", [] { return getRand(0, 9); }, 18256 % 10, 2},
        {"getRand(7, 6) gives its lower end", [] { return getRand(7, 6); }, 7, 2},
        {"getRand(5, 1) gives its lower end", [] { return getRand(5, 1); }, 5, 2},
        {"random(5, 5)", [] { return random(5, 5); }, 0, 0},
        {"random(7, 3)", [] { return random(7, 3); }, 0, 0},
        {"random(0)", [] { return random(0); }, 0, 0},
        {"random(-4)", [] { return random(-4); }, 0, 0},
        {"random(10)", [] { return random(10); }, 15470 % 10, 1},
        {"random(3, 10)", [] { return random(3, 10); }, 3 + 15470 % 7, 1},
    };
    const std::uint32_t seedAfter[] = {0u, 1013904223u, 0u};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture zeroes the seed once per test, so each row has to restart the sequence.
        g_nRandomSeed = 0;
        EXPECT_EQ(c.draw(), c.expected);
        if (c.draws < 2)
        {
            EXPECT_EQ(g_nRandomSeed, seedAfter[c.draws]);
        }
        else
        {
            // A draw is the seed's upper 16 bits: 1013904223 >> 16 is 15470, the first value.
            EXPECT_EQ(g_nRandomSeed >> 16, 18256u);
        }
    }
}

TEST_F(GameRandomTest, FloatDrawsSpanTheRange)
{
    // 15470 / 65535 of the way from 2 to 12.
    EXPECT_NEAR(getRand(2.f, 12.f), 2.f + 10.f * 15470.f / 65535.f, 1e-4f);
    // The widest span does not overflow.
    g_nRandomSeed = 0;
    // The range holds 2^32 values, more than an int can count; the second draw is added whole to
    // the lower end.
    EXPECT_EQ(getRand(INT_MIN, INT_MAX), INT_MIN + 18256);
}

} // namespace
