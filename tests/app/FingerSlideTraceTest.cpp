/*
 * Checks how a finger trail turns into dots for drawing: pushed points go into a trail of ten,
 * each neighbouring pair of points is walked as a line of dots, and the radius grows by one per
 * pair, from 3 at the oldest to 11 at the newest. The tests push known points, collect the dots
 * and compare them one by one, then follow the trail as it fades and is reset.
 */
#include "app/FingerSlideTrace.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using vitrel::core::position2d;
using Dot = FingerSlideTrace::SDot;

bool operator==(const Dot& a, const Dot& b)
{
    return a.x == b.x && a.y == b.y && a.radius == b.radius;
}

TEST(FingerSlideTraceTest, TheFirstPointFillsTheTrailAndDrawsOnlyThere)
{
    FingerSlideTrace trace;
    trace.PushFingerPosition(position2d<int>(40, 50));
    ASSERT_EQ(trace.getTrail().size(), 10u);

    std::vector<Dot> dots;
    trace.CollectDots(dots);
    ASSERT_EQ(dots.size(), 9u);
    for (std::size_t i = 0; i < dots.size(); ++i)
        EXPECT_TRUE(dots[i] == (Dot{40, 50, static_cast<int>(3 + i)})) << i;
}

TEST(FingerSlideTraceTest, DotWalksBetweenConsecutivePoints)
{
    FingerSlideTrace trace;
    // The first point takes all ten places. Four further pushes leave six copies of (0,0) and four
    // new points, so nine pairs: five of zero length, then four real walks.
    trace.PushFingerPosition(position2d<int>(0, 0));
    // Now the oldest pair is (0,0)-(0,0); push so that the last pairs are the walks under test.
    const position2d<int> path[] = {{4, 2}, {1, 2}, {1, 5}, {3, 3}};
    for (const position2d<int>& point : path)
        trace.PushFingerPosition(point);

    std::vector<Dot> dots;
    trace.CollectDots(dots);
    // Five identical pairs at the start draw one dot each (radii 3 to 7).
    ASSERT_EQ(dots.size(), 5u + 5u + 4u + 4u + 3u);
    const std::vector<Dot> walks(dots.begin() + 5, dots.end());
    const std::vector<Dot> expected = {
        // (0,0) to (4,2), along x: the cross coordinate steps at the middle of the error.
        {0, 0, 8},
        {1, 0, 8},
        {2, 1, 8},
        {3, 1, 8},
        {4, 2, 8},
        // (4,2) to (1,2): from the smaller end.
        {1, 2, 9},
        {2, 2, 9},
        {3, 2, 9},
        {4, 2, 9},
        // (1,2) to (1,5), along y.
        {1, 2, 10},
        {1, 3, 10},
        {1, 4, 10},
        {1, 5, 10},
        // (1,5) to (3,3), a diagonal walked from x = 1.
        {1, 5, 11},
        {2, 4, 11},
        {3, 3, 11}};
    ASSERT_EQ(walks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(walks[i] == expected[i])
            << i << ": " << walks[i].x << "," << walks[i].y << " r" << walks[i].radius;
}

TEST(FingerSlideTraceTest, FadingDropsOnePointPerUpdateAndIgnoresNewPoints)
{
    FingerSlideTrace trace;
    trace.PushFingerPosition(position2d<int>(1, 1));
    trace.PushFingerPosition(position2d<int>(2, 2));
    EXPECT_EQ(trace.getTrail().back(), position2d<int>(2, 2));
    EXPECT_EQ(trace.getTrail().size(), 10u);

    // Without fading an update takes nothing away.
    trace.Update(33);
    EXPECT_EQ(trace.getTrail().size(), 10u);

    trace.SetFadingOut(true);
    trace.PushFingerPosition(position2d<int>(3, 3));
    EXPECT_EQ(trace.getTrail().back(), position2d<int>(2, 2));
    // At one point per update ten are enough to empty the trail; the two extra updates run on an
    // empty one.
    for (int i = 0; i < 12; ++i)
        trace.Update(33);
    EXPECT_TRUE(trace.getTrail().empty());

    trace.Reset();
    EXPECT_FALSE(trace.isFadingOut());
    trace.PushFingerPosition(position2d<int>(3, 3));
    EXPECT_EQ(trace.getTrail().size(), 10u);
}

TEST(FingerSlideTraceTest, DotRectangleScalesWithTheDevice)
{
    EXPECT_EQ(FingerSlideTrace::DotRect(Dot{100, 50, 3}, 1.f), vitrel::core::rect<int>(97, 47, 103, 53));
    // The edges are scaled as fractions and then cut: 97 * 1.5 = 145.5 gives 145, and 103 * 1.5 =
    // 154.5 gives 154. Cutting the radius to 4 first would give 146 on the left.
    EXPECT_EQ(FingerSlideTrace::DotRect(Dot{100, 50, 3}, 1.5f), vitrel::core::rect<int>(145, 70, 154, 79));
}

} // namespace
