#include "AnimationFixture.h"

#include "engine/collada/CFloatEx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

namespace vitrel
{
namespace
{

using collada::SAnimationAccessor;
using collada::SKeyFrameCache;
using test::AnimationSetup;
using test::LoadedAnimations;

// Float-parameter animations (one float per key).
AnimationSetup floats(AnimationSetup s, std::size_t n)
{
    s.type = 28;
    return s.keys(std::vector<float>(n, 0.0f));
}
AnimationSetup frames16Keys()
{
    return floats(AnimationSetup().frames16({0, 3, 6}), 3);
}
AnimationSetup msKeys(const std::vector<std::int32_t>& ms)
{
    return floats(AnimationSetup().msKeys(ms), ms.size());
}

TEST(KeyFrameAccessor, KeyTimesInEachEncoding)
{
    const LoadedAnimations loaded({frames16Keys(), floats(AnimationSetup().frames8({0, 30, 255}), 3),
                                   msKeys({-5, 40, 7000}), msKeys({INT32_MIN, INT32_MAX})});
    SKeyFrameCache cache = test::noCache();
    struct Case
    {
        std::size_t animation;
        std::vector<int> ms;
        int length;
    } cases[] = {
        // Frame × 33.333332, truncated: 3 → 99, 6 → 199, 30 → 999, 255 → 8499.
        {0, {0, 99, 199}, 199},
        {1, {0, 999, 8499}, 8499},
        {2, {-5, 40, 7000}, 7005},
        // The span takes 33 bits: the length stops at the largest int.
        {3, {INT32_MIN, INT32_MAX}, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        const SAnimationAccessor a = loaded.accessor(c.animation, &cache);
        for (std::size_t k = 0; k < c.ms.size(); ++k)
            EXPECT_EQ(a.getKeyTime(0, static_cast<int>(k)), c.ms[k]) << c.animation << " key " << k;
        EXPECT_EQ(a.getStart(0), c.ms.front());
        EXPECT_EQ(a.getEnd(0), c.ms.back());
        EXPECT_EQ(a.getLength(0), c.length);
    }
}

TEST(KeyFrameAccessor, SearchesGiveKeyResultAndFraction)
{
    AnimationSetup step = msKeys({0, 100});
    step.interpolation = 0;
    // Ten keys whose sixth is out of order: a bisection from the middle lands far from key 2, so
    // only a search that starts at the hint and steps two keys ahead finds key 2.
    const AnimationSetup probe = msKeys({0, 100, 200, 300, 400, -1000, 600, 700, 800, 900});
    const LoadedAnimations loaded({frames16Keys(), msKeys({100, 200}), step, probe,
                                   msKeys({0, 100, 200, 300, 400, 500, 600, 700, 800, 900}),
                                   floats(AnimationSetup().frames8({0, 30}), 2),
                                   msKeys({-2000000000, 2000000000}), msKeys({INT32_MIN, INT32_MAX})});
    struct Case
    {
        const char* what;
        std::size_t animation;
        int time;
        int hint; ///< −1: bisection
        int key;
        bool result;
        float fraction;
    } cases[] = {
        {"between 16-bit frames", 0, 150, -1, 1, true, 0.51f},
        {"at the first frame", 0, 0, -1, 0, false, 0.0f},
        {"past the last frame", 0, 500, -1, 2, false, 0.0f},
        {"before the first millisecond key", 1, 50, -1, 0, true, 0.0f},
        {"step sampler", 2, 50, -1, 0, false, 0.0f},
        {"two keys ahead of the hint", 3, 250, 0, 2, true, 0.5f},
        {"hint far ahead of the time", 4, 0, 9, 0, false, 0.0f},
        {"hinted between 16-bit frames", 0, 150, 0, 1, true, 0.51f},
        // 500 ms is frame 15.0000005 of keys 0 and 30 (0 and 999 ms): 500 / 999.
        {"between 8-bit frames", 5, 500, -1, 0, true, 500.0f / 999.0f},
        // Spans wider than the int range: 2e9 / 4e9, 3e9 / 4e9 and 2^31 / (2^32 - 1), which is 0.5
        // in floats.
        {"halfway across four billion milliseconds", 6, 0, -1, 0, true, 0.5f},
        {"three quarters across four billion milliseconds", 6, 1000000000, 0, 0, true, 0.75f},
        {"halfway across the whole int range", 7, 0, -1, 0, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        SKeyFrameCache cache = test::noCache();
        const SAnimationAccessor a = loaded.accessor(c.animation, &cache);
        int k = -7;
        float fraction = -1.0f;
        const bool r = c.hint < 0 ? a.findKeyFrameNo(0, c.time, k, fraction)
                                  : a.findKeyFrameNo(0, c.time, k, fraction, c.hint);
        EXPECT_EQ(k, c.key) << c.what;
        EXPECT_EQ(r, c.result) << c.what;
        if (c.result)
        {
            EXPECT_FLOAT_EQ(fraction, c.fraction) << c.what;
        }
        int k2 = -7;
        EXPECT_EQ(c.hint < 0 ? a.findKeyFrameNo(0, c.time, k2) : a.findKeyFrameNo(0, c.time, k2, c.hint),
                  c.result)
            << c.what;
        EXPECT_EQ(k2, c.key) << c.what;
    }
}

TEST(KeyFrameAccessor, CacheServesTheNextChannelAtTheSameTime)
{
    const LoadedAnimations loaded({msKeys({0, 100}), msKeys({0, 1000})});
    SKeyFrameCache cache{0.0f, -1, 0, 0, 1};
    const SAnimationAccessor first = loaded.accessor(0, &cache);
    const SAnimationAccessor second = loaded.accessor(1, &cache);
    int k = -1;
    float f = 0.0f;
    EXPECT_TRUE(first.findKeyFrameNo(0, 50, k, f));
    EXPECT_EQ(cache.LastTime, 50);
    // The second channel's own keys would give 0.05: the cache answers for it.
    EXPECT_TRUE(second.findKeyFrameNo(0, 50, k, f, 0));
    EXPECT_EQ(k, 0);
    EXPECT_FLOAT_EQ(f, 0.5f);
    // A new time searches the channel's own keys.
    EXPECT_TRUE(second.findKeyFrameNo(0, 60, k, f));
    EXPECT_FLOAT_EQ(f, 0.06f);
    EXPECT_EQ(cache.LastTime, 60);

    // Disabled, the cache is neither read nor written.
    SKeyFrameCache off{0.25f, 60, 1, 0, 0};
    const SAnimationAccessor plain = loaded.accessor(0, &off);
    EXPECT_TRUE(plain.findKeyFrameNo(0, 60, k, f));
    EXPECT_EQ(k, 0);
    EXPECT_FLOAT_EQ(f, 0.6f);
    EXPECT_EQ(off.LastKey, 1);
    EXPECT_FLOAT_EQ(off.Fraction, 0.25f);
}

TEST(KeyFrameAccessor, UnsupportedEncodingWritesNoKey)
{
    AnimationSetup odd = msKeys({0, 100});
    odd.encoding = 2;
    const LoadedAnimations loaded({odd});
    SKeyFrameCache cache = test::noCache();
    const SAnimationAccessor a = loaded.accessor(0, &cache);
    int k = 5;
    float f = 0.0f;
    EXPECT_FALSE(a.findKeyFrameNo(0, 50, k, f));
    EXPECT_EQ(k, 5);
    EXPECT_EQ(a.getKeyTime(0, 1), 0);

    SKeyFrameCache on{0.0f, -1, 3, 1, 1};
    const SAnimationAccessor cached = loaded.accessor(0, &on);
    EXPECT_TRUE(cached.findKeyFrameNo(0, 50, k));
    EXPECT_EQ(k, 3);
    EXPECT_EQ(on.LastTime, 50);
}

// The hinted and the bisecting searches pick the same value for every time, whatever the hint,
// over random ascending keys in the three encodings (compared through the float track's value,
// since a time exactly at a key may be found as that key or as the end of the previous span).
TEST(KeyFrameAccessor, HintedAndBisectingSearchesAgree)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 12; ++round)
    {
        const int n = 1 + static_cast<int>(random() % 40);
        std::vector<float> values(n);
        for (float& v : values)
            v = static_cast<float>(random() % 1000) - 500.0f;
        std::vector<std::uint8_t> f8;
        std::vector<std::uint16_t> f16;
        std::vector<std::int32_t> ms;
        int frame = static_cast<int>(random() % 3);
        int time = -50 + static_cast<int>(random() % 100);
        for (int i = 0; i < n; ++i)
        {
            f8.push_back(static_cast<std::uint8_t>(frame));
            f16.push_back(static_cast<std::uint16_t>(frame * 40));
            ms.push_back(time);
            frame += 1 + static_cast<int>(random() % 5);
            time += 1 + static_cast<int>(random() % 300);
        }
        AnimationSetup a8 = AnimationSetup().frames8(f8).keys(values);
        AnimationSetup a16 = AnimationSetup().frames16(f16).keys(values);
        AnimationSetup a32 = AnimationSetup().msKeys(ms).keys(values);
        a8.type = a16.type = a32.type = 28;
        const LoadedAnimations loaded({a8, a16, a32});
        for (std::size_t i = 0; i < 3; ++i)
        {
            SKeyFrameCache cache = test::noCache();
            const SAnimationAccessor a = loaded.accessor(i, &cache);
            ASSERT_NE(a.Track, nullptr);
            const int end = a.getEnd(0) + 100;
            for (int probe = 0; probe < 200; ++probe)
            {
                const int t = -100 + static_cast<int>(random() % static_cast<unsigned>(end + 100));
                int hint = static_cast<int>(random() % static_cast<unsigned>(n + 4)) - 2;
                float hinted = 0.0f;
                float bisected = 0.0f;
                a.Track->getValue(a, t, &hinted, hint, true);
                a.Track->getValue(a, t, &bisected, true);
                EXPECT_NEAR(hinted, bisected, 1e-3f) << "encoding " << i << " time " << t;
                int k = 0;
                a.findKeyFrameNo(0, t, k);
                EXPECT_LE(std::abs(hint - k), 1) << "the hint receives the key found";
            }
        }
    }
}

} // namespace
} // namespace vitrel
