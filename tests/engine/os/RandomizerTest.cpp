/*
 * Compares the generator with a plain 64-bit version of its recurrence, from the initial seed and
 * from seeds at the edges. Seed is static, so the tests reset it.
 */
#include "engine/os/Randomizer.h"

#include <gtest/gtest.h>

namespace
{

using vitrel::os::Randomizer;

// The plain recurrence seed' = seed × 40692 mod 2147483399, in 64-bit arithmetic.
std::int64_t nextPlain(std::int64_t seed)
{
    // The product reaches about 8.7e13, which would overflow 32 bits.
    return seed * 40692 % 2147483399;
}

TEST(RandomizerTest, FollowsTheMultiplicativeRecurrenceFromTheInitialSeed)
{
    Randomizer::reset();
    EXPECT_EQ(Randomizer::Seed, 0x0F0F0F0F);
    std::int64_t expected = 252645135;
    for (int i = 0; i < 100000; ++i)
    {
        expected = nextPlain(expected);
        const std::int32_t value = Randomizer::rand();
        ASSERT_EQ(value, expected) << "step " << i;
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 2147483398);
    }
}

TEST(RandomizerTest, ResetRepeatsTheSequence)
{
    Randomizer::reset();
    // Braced initialisers are evaluated left to right, so the array holds the draws in order.
    const std::int32_t first[3] = {Randomizer::rand(), Randomizer::rand(), Randomizer::rand()};
    Randomizer::reset();
    for (std::int32_t value : first)
        EXPECT_EQ(Randomizer::rand(), value);
}

TEST(RandomizerTest, SeedsNearTheModulusStayInRange)
{
    // 52774 × 40692 = 2147479608 is the last product below the modulus. 2147483647 lies above the
    // modulus and acts as 248, giving 10091616.
    const std::int32_t seeds[] = {1, 52773, 52774, 2147483398, 2147483647};
    for (std::int32_t seed : seeds)
    {
        Randomizer::Seed = seed;
        EXPECT_EQ(Randomizer::rand(), nextPlain(seed)) << seed;
    }
    Randomizer::reset();
}

} // namespace
