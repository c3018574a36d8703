#include "engine/ps/PSRandom.h"
#include "engine/ps/PSRandom15.h"

#include <gtest/gtest.h>

namespace vitrel
{
namespace ps
{
namespace
{

// Expected states and values computed with python3: s ← s × 48271 mod (2^31 − 1), value the
// double quotient rounded to single precision.
TEST(PSRandomTest, SequenceFromTheDefaultSeed)
{
    struct SStep
    {
        std::int32_t state;
        float value;
    };
    const SStep steps[] = {{115541394, 0x1.b8c164p-5f},
                           {283598515, 0x1.0e75ecp-3f},
                           {1523151587, 0x1.6b25ccp-1f},
                           {652633738, 0x1.373334p-2f},
                           {1845549155, 0x1.b80362p-1f}};
    PSRandom random;
    EXPECT_EQ(random.State, 123456789);
    for (const SStep& step : steps)
    {
        EXPECT_EQ(random.Randf(), step.value);
        EXPECT_EQ(random.State, step.state);
    }
}

TEST(PSRandomTest, TheLargestStatesRoundToOne)
{
    // 818180103 × 48271 ≡ 2^31 − 65 and 1065845191 × 48271 ≡ 2^31 − 66 (mod 2^31 − 1); the 64
    // states from 2^31 − 65 up round to 1.0, the one below does not.
    PSRandom random;
    random.State = 818180103;
    EXPECT_EQ(random.Randf(), 1.0f);
    EXPECT_EQ(random.State, 2147483583);
    random.State = 1065845191;
    EXPECT_LT(random.Randf(), 1.0f);
    EXPECT_EQ(random.State, 2147483582);
    // 247665088 steps to 2^31 − 2, the largest state.
    random.State = 247665088;
    EXPECT_EQ(random.Randf(), 1.0f);
    EXPECT_EQ(random.State, 2147483646);
}

TEST(PSRandomTest, SameSeedSameSequence)
{
    PSRandom a;
    PSRandom b;
    a.State = b.State = 987654;
    for (int i = 0; i < 100; ++i)
    {
        const float value = a.Randf();
        EXPECT_EQ(value, b.Randf());
        EXPECT_GT(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

// Values computed with python3 for the step s ← s × 1103515245 + 12345 (mod 2^32), bits 16 … 30.
TEST(PSRandom15Test, FifteenBitSequenceIsSeedable)
{
    PSRandom15 random(1);
    for (int expected : {16838, 5758, 10113, 17515, 31051})
        EXPECT_EQ(random.next(), expected);
    random.seed(42);
    for (int expected : {19081, 17033, 15269})
        EXPECT_EQ(random.next(), expected);
    for (int i = 0; i < 1000; ++i)
    {
        const int value = random.next();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, PSRandom15::Max);
    }
}

} // namespace
} // namespace ps
} // namespace vitrel
