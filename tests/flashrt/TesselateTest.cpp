#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tess = flashrt::tesselate;
using shape_test::trapezoid_log;

namespace
{

struct pt
{
    float x;
    float y;
};

/// Feeds one closed path per outline with the given styles (0-based, −1 none).
void tesselate_paths(trapezoid_log* log, const std::vector<std::vector<pt>>& outlines, int left, int right,
                     int line = -1, float tolerance = 1.0f)
{
    tess::begin_shape(log, tolerance);
    for (const std::vector<pt>& outline : outlines)
    {
        tess::begin_path(left, right, line, outline[0].x, outline[0].y);
        for (std::size_t i = 1; i <= outline.size(); ++i)
        {
            const pt& p = outline[i % outline.size()];
            tess::add_line_segment(p.x, p.y);
        }
        tess::end_path();
    }
    tess::end_shape();
}

/// Number of straight segments a single curve flattens into, read from its line strip.
int curve_segments(float x0, float y0, float cx, float cy, float ax, float ay, float tolerance)
{
    trapezoid_log log;
    tess::begin_shape(&log, tolerance);
    tess::begin_path(-1, -1, 0, x0, y0);
    tess::add_curve_segment(cx, cy, ax, ay);
    tess::end_path();
    tess::end_shape();
    return log.strips.empty() ? 0 : static_cast<int>(log.strips[0].points.size()) - 1;
}

TEST(TesselateTest, CurvesFlattenUntilTheMidpointsAgree)
{
    struct curve_case
    {
        const char* name;
        float cx, cy, ax, ay, tolerance;
        int segments;
    };
    // Worked by hand: the curve midpoint of (0,0)-(100,16)-(200,0) lies 8 twips off the chord;
    // each half lies 2 off, each quarter 0.5: four pieces at tolerance 1.
    const curve_case cases[] = {
        {"control on the anchor", 200, 0, 200, 0, 1.0f, 1},
        {"control on the chord midpoint", 100, 0, 200, 0, 1.0f, 1},
        {"bulging curve", 100, 16, 200, 0, 1.0f, 4},
        {"tolerance 0 means 1", 100, 16, 200, 0, 0.0f, 4},
        {"negative tolerance means 1", 100, 16, 200, 0, -5.0f, 4},
        {"coarse tolerance", 100, 16, 200, 0, 9.0f, 1},
    };
    for (const curve_case& c : cases)
    {
        EXPECT_EQ(curve_segments(0, 0, c.cx, c.cy, c.ax, c.ay, c.tolerance), c.segments) << c.name;
    }
}

TEST(TesselateTest, FlatteningIsBoundedForHugeCurvesAndTinyTolerances)
{
    // Without the depth limit these would split until the floats stop changing (or forever for
    // midpoints that overflow).
    EXPECT_LE(curve_segments(0, 0, 1e9f, 1e9f, 2e9f, 0, 1e-30f), 1 << tess::MAX_CURVE_SUBDIVISION);
    EXPECT_LE(curve_segments(0, 0, 3e38f, 3e38f, -3e38f, 3e38f, 1.0f), 1 << tess::MAX_CURVE_SUBDIVISION);
    EXPECT_GT(curve_segments(0, 0, 3e38f, 3e38f, -3e38f, 3e38f, 1.0f), 0);
    // Any positive tolerance is taken as it is: this curve lies 8 twips off its chord and the
    // deviation quarters per halving, so 0.001 twips needs 8 / 4^n < 0.001, first at n = 7 (128
    // pieces); 1e-20 splits far finer, until the halves' floats agree or the depth limit is reached.
    EXPECT_EQ(curve_segments(0, 0, 100, 16, 200, 0, 0.001f), 128);
    EXPECT_GT(curve_segments(0, 0, 100, 16, 200, 0, 1e-20f), 128);
    EXPECT_LE(curve_segments(0, 0, 100, 16, 200, 0, 1e-20f), 1 << tess::MAX_CURVE_SUBDIVISION);
}

TEST(TesselateTest, ASquareIsOneTrapezoidWhicheverSideAndDirection)
{
    const std::vector<pt> clockwise = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<pt> counter = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    struct square_case
    {
        const char* name;
        const std::vector<pt>* outline;
        int left;
        int right;
    };
    const square_case cases[] = {
        {"clockwise, first style", &clockwise, 3, -1},
        {"clockwise, second style", &clockwise, -1, 3},
        {"counter-clockwise, first style", &counter, 3, -1},
        {"counter-clockwise, second style", &counter, -1, 3},
    };
    for (const square_case& c : cases)
    {
        trapezoid_log log;
        tesselate_paths(&log, {*c.outline}, c.left, c.right);
        ASSERT_EQ(log.traps.size(), 1u) << c.name;
        const tess::trapezoid& t = log.traps[0].tr;
        EXPECT_EQ(log.traps[0].style, 3) << c.name;
        EXPECT_EQ(t.m_y0, 0.0f);
        EXPECT_EQ(t.m_y1, 100.0f);
        EXPECT_EQ(t.m_lx0, 0.0f);
        EXPECT_EQ(t.m_lx1, 0.0f);
        EXPECT_EQ(t.m_rx0, 100.0f);
        EXPECT_EQ(t.m_rx1, 100.0f);
    }
}

TEST(TesselateTest, ASquareWithAHoleCutAlongOneEdgeGivesFourTrapezoids)
{
    // One path: the outer 300 × 300 square clockwise, down a vertical cut to the hole, round the
    // 100 × 100 hole the other way and back up the same cut.
    const std::vector<pt> outline = {{150, 0},   {300, 0},   {300, 300}, {0, 300},   {0, 0},     {150, 0},
                                     {150, 100}, {100, 100}, {100, 200}, {200, 200}, {200, 100}, {150, 100}};
    trapezoid_log log;
    tesselate_paths(&log, {outline}, 0, -1);
    ASSERT_EQ(log.traps.size(), 4u);
    struct expected_trap
    {
        float y0, y1, lx, rx;
    };
    const expected_trap expected[] = {
        {0, 100, 0, 300}, {100, 200, 0, 100}, {100, 200, 200, 300}, {200, 300, 0, 300}};
    for (int i = 0; i < 4; ++i)
    {
        const tess::trapezoid& t = log.traps[i].tr;
        EXPECT_EQ(t.m_y0, expected[i].y0) << i;
        EXPECT_EQ(t.m_y1, expected[i].y1) << i;
        EXPECT_EQ(t.m_lx0, expected[i].lx) << i;
        EXPECT_EQ(t.m_lx1, expected[i].lx) << i;
        EXPECT_EQ(t.m_rx0, expected[i].rx) << i;
        EXPECT_EQ(t.m_rx1, expected[i].rx) << i;
    }
    EXPECT_DOUBLE_EQ(log.area(), 300.0 * 300.0 - 100.0 * 100.0);
}

TEST(TesselateTest, SquaresSideBySideKeepTheirOwnStyles)
{
    trapezoid_log log;
    tess::begin_shape(&log, 1.0f);
    const float lefts[2] = {0, 200};
    for (int s = 0; s < 2; ++s)
    {
        const float x = lefts[s];
        tess::begin_path(-1, s, -1, x, 0);
        tess::add_line_segment(x + 100, 0);
        tess::add_line_segment(x + 100, 100);
        tess::add_line_segment(x, 100);
        tess::add_line_segment(x, 0);
        tess::end_path();
    }
    tess::end_shape();
    ASSERT_EQ(log.traps.size(), 2u);
    EXPECT_EQ(log.traps[0].style, 0);
    EXPECT_EQ(log.traps[0].tr.m_lx0, 0.0f);
    EXPECT_EQ(log.traps[0].tr.m_rx0, 100.0f);
    EXPECT_EQ(log.traps[1].style, 1);
    EXPECT_EQ(log.traps[1].tr.m_lx0, 200.0f);
    EXPECT_EQ(log.traps[1].tr.m_rx0, 300.0f);
}

TEST(TesselateTest, LevelEdgesMakeNoTrapezoidOfTheirOwn)
{
    trapezoid_log flat;
    tesselate_paths(&flat, {{{0, 50}, {100, 50}, {200, 50}}}, 0, -1);
    EXPECT_TRUE(flat.traps.empty());

    // A triangle standing on a level base: one trapezoid whose top corners meet.
    trapezoid_log triangle;
    tesselate_paths(&triangle, {{{0, 0}, {100, 100}, {-100, 100}}}, 0, -1);
    ASSERT_EQ(triangle.traps.size(), 1u);
    const tess::trapezoid& t = triangle.traps[0].tr;
    EXPECT_EQ(t.m_lx0, 0.0f);
    EXPECT_EQ(t.m_rx0, 0.0f);
    EXPECT_EQ(t.m_lx1, -100.0f);
    EXPECT_EQ(t.m_rx1, 100.0f);
}

TEST(TesselateTest, LinesWithoutFillsGiveStripsOnly)
{
    trapezoid_log log;
    tess::begin_shape(&log, 1.0f);
    tess::begin_path(-1, -1, 2, 0, 0);
    tess::add_line_segment(100, 0);
    tess::add_line_segment(100, 100);
    tess::end_path();
    tess::begin_path(-1, -1, 1, 5, 5); // a line style but no edge: no strip
    tess::end_path();
    tess::begin_path(-1, -1, -1, 0, 0); // edges without a line style: no strip
    tess::add_line_segment(10, 10);
    tess::end_path();
    tess::end_shape();
    EXPECT_TRUE(log.traps.empty());
    ASSERT_EQ(log.strips.size(), 1u);
    EXPECT_EQ(log.strips[0].style, 2);
    ASSERT_EQ(log.strips[0].points.size(), 3u);
    EXPECT_EQ(log.strips[0].points[2].m_x, 100.0f);
    EXPECT_EQ(log.strips[0].points[2].m_y, 100.0f);
}

/// A star-shaped (so simple) polygon round (cx, cy) with radii in [r0, r1].
std::vector<pt> random_star(std::mt19937& rng, int count, float cx, float cy, float r0, float r1,
                            bool reverse)
{
    std::uniform_real_distribution<float> radius(r0, r1);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::vector<pt> points;
    for (int i = 0; i < count; ++i)
    {
        const double angle = (i + 0.5 + jitter(rng)) * 2.0 * M_PI / count;
        const float r = radius(rng);
        points.push_back(
            {cx + r * static_cast<float>(std::cos(angle)), cy + r * static_cast<float>(std::sin(angle))});
    }
    if (reverse)
    {
        std::reverse(points.begin(), points.end());
    }
    return points;
}

double shoelace(const std::vector<pt>& points)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const pt& a = points[i];
        const pt& b = points[(i + 1) % points.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(sum) * 0.5;
}

TEST(TesselateTest, TrapezoidAreasSumToTheShoelaceAreaOfRandomPolygonsAndRings)
{
    std::mt19937 rng(51);
    for (int round = 0; round < 60; ++round)
    {
        // At least 8 corners: every outer edge then stays more than 1600 twips from the centre
        // (36 degrees of jitter at most), outside any hole below.
        const int count = 8 + static_cast<int>(rng() % 60);
        const std::vector<pt> outer = random_star(rng, count, 5000, 4000, 2000, 3000, false);
        trapezoid_log polygon;
        tesselate_paths(&polygon, {outer}, 0, -1);
        const double expected = shoelace(outer);
        EXPECT_NEAR(polygon.area(), expected, expected * 1e-4) << "polygon " << round;

        // The hole runs the other way round, so the fill lies on the other side of its edges.
        const std::vector<pt> inner =
            random_star(rng, 3 + static_cast<int>(rng() % 30), 5000, 4000, 500, 1500, true);
        trapezoid_log ring;
        tesselate_paths(&ring, {outer, inner}, 0, -1);
        const double ring_area = expected - shoelace(inner);
        EXPECT_NEAR(ring.area(), ring_area, ring_area * 1e-4) << "ring " << round;
    }
}

} // namespace
