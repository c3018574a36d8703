/*
 * Checks a smoothed value fed with timed samples: the newest has weight 1, each older one is
 * weighted by a further power of the factor, and samples older than the window are dropped. The
 * retained sample list is checked along with the mean.
 */
#include "engine/core/SmoothValue.h"
#include "engine/core/vector3d.h"

#include <gtest/gtest.h>

using vitrel::core::SmoothValue;
using vitrel::core::vector3d;

TEST(SmoothValue, WeightedMeanOverTheWindow)
{
    struct Sample
    {
        float value;
        int time;
    };
    struct Case
    {
        const char* name;
        std::vector<Sample> samples;
        float factor;
        int window;
        float expected;
        size_t kept;
    };
    // For three samples the mean is (40 + 0.5 * 20 + 0.25 * 10) / (1 + 0.5 + 0.25) = 30. A sample
    // exactly as old as the window stays. The far-apart clock differs by 4000000000, more than a
    // 32-bit int can hold.
    const Case cases[] = {
        {"single sample", {{7, 0}}, 0.5f, 100, 7, 1},
        {"two within the window", {{10, 0}, {20, 10}}, 0.5f, 100, (20 + 0.5f * 10) / 1.5f, 2},
        {"older sample dropped", {{10, 0}, {20, 10}}, 0.5f, 5, 20, 1},
        {"exactly window old stays", {{10, 0}, {20, 100}}, 0.5f, 100, (20 + 0.5f * 10) / 1.5f, 2},
        {"three samples", {{10, 0}, {20, 10}, {40, 20}}, 0.5f, 100, (40 + 10 + 2.5f) / 1.75f, 3},
        {"window drops only the oldest", {{10, 0}, {20, 10}, {40, 20}}, 0.5f, 15, (40 + 10) / 1.5f, 2},
        {"clock far apart does not overflow", {{10, -2000000000}, {20, 2000000000}}, 0.5f, 100, 20, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmoothValue<float> s;
        for (const Sample& sample : c.samples)
            s.smooth(sample.value, sample.time, c.factor, c.window);
        EXPECT_FLOAT_EQ(s.m_value, c.expected);
        EXPECT_EQ(s.getSamples().size(), c.kept);
    }
}

TEST(SmoothValue, NegativeWindowFollowsTheNewestSample)
{
    SmoothValue<float> s;
    s.smooth(3, 0, 0.5f, 100);
    // Even age 0 exceeds a window of -1, so no sample is kept and the value is taken straight from
    // the input.
    s.smooth(9, 5, 0.5f, -1);
    EXPECT_EQ(s.m_value, 9.0f);
    EXPECT_TRUE(s.getSamples().empty());
}

TEST(SmoothValue, Vectors)
{
    SmoothValue<vector3d<float>> s;
    s.smooth(vector3d<float>(0, 3, 6), 0, 0.5f, 100);
    s.smooth(vector3d<float>(3, 0, 6), 10, 0.5f, 100);
    // Per component: (3 + 0) / 1.5, (0 + 1.5) / 1.5 and (6 + 3) / 1.5.
    EXPECT_TRUE(s.getValue().equals(vector3d<float>(2, 1, 6), 1e-6f));
}
