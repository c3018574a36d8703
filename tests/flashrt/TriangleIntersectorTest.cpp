#include "flashrt/flashrt_log.h"
#include "flashrt/tesselator_accepter.h"
#include "flashrt/triangle_intersector.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using flashrt::array;
using flashrt::point;
using flashrt::s_tesselator_accepter_allocator;
using flashrt::tesselator_accepter;
using flashrt::tesselator_accepter_allocator;
using flashrt::triangle_intersector;

namespace
{

typedef std::array<point, 3> triangle;

std::vector<std::string> s_log;
void record_log(bool, const char* message)
{
    s_log.push_back(message);
}

double signed_area(const point& p, const point& q, const point& r)
{
    return 0.5 * ((double(q.m_x) - p.m_x) * (double(r.m_y) - p.m_y) -
                  (double(r.m_x) - p.m_x) * (double(q.m_y) - p.m_y));
}

/// The distinct, non-degenerate triangles of a strip (every consecutive triple). A strip joins its
/// pieces with repeated points and turns fans into strips that draw some triangles twice; both give
/// either no area or a triangle already seen.
std::vector<triangle> strip_triangles(const array<point>& strip)
{
    std::vector<triangle> out;
    std::vector<std::vector<std::pair<float, float>>> seen;
    for (int i = 0; i + 2 < strip.size(); ++i)
    {
        const triangle t = {strip[i], strip[i + 1], strip[i + 2]};
        if (std::fabs(signed_area(t[0], t[1], t[2])) < 1e-6)
        {
            continue;
        }
        std::vector<std::pair<float, float>> key = {
            {t[0].m_x, t[0].m_y}, {t[1].m_x, t[1].m_y}, {t[2].m_x, t[2].m_y}};
        std::sort(key.begin(), key.end());
        if (std::find(seen.begin(), seen.end(), key) == seen.end())
        {
            seen.push_back(key);
            out.push_back(t);
        }
    }
    return out;
}

double strip_area(const array<point>& strip)
{
    double area = 0.0;
    for (const triangle& t : strip_triangles(strip))
    {
        area += std::fabs(signed_area(t[0], t[1], t[2]));
    }
    return area;
}

bool inside(const point* t, double x, double y)
{
    const point p(static_cast<float>(x), static_cast<float>(y));
    const double d0 = signed_area(t[0], t[1], p);
    const double d1 = signed_area(t[1], t[2], p);
    const double d2 = signed_area(t[2], t[0], p);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

/// Distance from (x, y) to the nearest edge of the triangle.
double edge_distance(const point* t, double x, double y)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i)
    {
        const point& p = t[i];
        const point& q = t[(i + 1) % 3];
        const double dx = double(q.m_x) - p.m_x;
        const double dy = double(q.m_y) - p.m_y;
        double s = ((x - p.m_x) * dx + (y - p.m_y) * dy) / (dx * dx + dy * dy);
        s = std::min(1.0, std::max(0.0, s));
        best = std::min(best, std::hypot(x - (p.m_x + s * dx), y - (p.m_y + s * dy)));
    }
    return best;
}

bool strip_covers(const array<point>& strip, double x, double y)
{
    for (const triangle& t : strip_triangles(strip))
    {
        if (inside(t.data(), x, y))
        {
            return true;
        }
    }
    return false;
}

struct overlap_case
{
    const char* name;
    triangle a;
    triangle b;
    /// Worked by hand.
    double area;
};

const overlap_case k_cases[] = {
    {"identical", {{{0, 0}, {100, 0}, {0, 100}}}, {{{0, 0}, {100, 0}, {0, 100}}}, 5000.0},
    {"inside", {{{0, 0}, {100, 0}, {0, 100}}}, {{{10, 10}, {50, 10}, {10, 50}}}, 800.0},
    {"disjoint", {{{0, 0}, {100, 0}, {0, 100}}}, {{{200, 0}, {300, 0}, {200, 100}}}, 0.0},
    // Common part: (0,0), (100,0) and the crossing at (50,50).
    {"half", {{{0, 0}, {100, 0}, {0, 100}}}, {{{0, 0}, {100, 0}, {100, 100}}}, 2500.0},
    // Two mirrored triangles: their common part is the hexagon (20,0) (40,0) (50,20) (40,40)
    // (20,40) (10,20), a 20 × 40 rectangle and two triangles of 200.
    {"hexagon", {{{0, 0}, {60, 0}, {30, 60}}}, {{{0, 40}, {60, 40}, {30, -20}}}, 1200.0},
};

class TriangleIntersectorTest : public ::testing::TestWithParam<overlap_case>
{
};

TEST_P(TriangleIntersectorTest, StripCoversExactlyTheCommonArea)
{
    const overlap_case& c = GetParam();
    triangle a = c.a;
    triangle b = c.b;
    triangle_intersector ti;
    array<point> out;
    out.push_back(point(-1, -1)); // replaced, not appended to
    ti.process(a.data(), b.data(), out);

    EXPECT_NEAR(strip_area(out), c.area, 1e-3);
    if (c.area == 0.0)
    {
        EXPECT_EQ(out.size(), 0);
    }
    // Away from the edges, a point is covered exactly when it lies in both triangles.
    for (double y = -25.0; y <= 105.0; y += 2.5)
    {
        for (double x = -5.0; x <= 105.0; x += 2.5)
        {
            if (edge_distance(a.data(), x, y) < 0.5 || edge_distance(b.data(), x, y) < 0.5)
            {
                continue;
            }
            ASSERT_EQ(strip_covers(out, x, y), inside(a.data(), x, y) && inside(b.data(), x, y))
                << "at " << x << ", " << y;
        }
    }
}

TEST_P(TriangleIntersectorTest, OppositeOrientationGivesTheSameStrip)
{
    const overlap_case& c = GetParam();
    triangle a = c.a;
    triangle b = c.b;
    triangle b_reversed = {b[2], b[1], b[0]};
    triangle_intersector ti;
    array<point> same;
    array<point> opposite;
    ti.process(a.data(), b.data(), same);
    ti.process(a.data(), b_reversed.data(), opposite);

    ASSERT_EQ(opposite.size(), same.size());
    for (int i = 0; i < same.size(); ++i)
    {
        EXPECT_TRUE(opposite[i].bitwise_equal(same[i])) << i;
    }
    // Turning both round changes the orientation of the pair, not the area they share.
    triangle a_reversed = {a[2], a[1], a[0]};
    array<point> both;
    ti.process(a_reversed.data(), b_reversed.data(), both);
    EXPECT_NEAR(strip_area(both), c.area, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriangleIntersectorTest, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<overlap_case>& info) { return info.param.name; });

/// Pool slots holding the given points, as the tessellator hands them to the callbacks.
std::vector<double*> slots(std::initializer_list<point> points)
{
    std::vector<double*> out;
    for (const point& p : points)
    {
        out.push_back(s_tesselator_accepter_allocator.take(p.m_x, p.m_y, 0.0));
    }
    return out;
}

void deliver(tesselator_accepter& acc, unsigned int kind, const std::vector<double*>& vertices)
{
    tesselator_accepter::begin_callback(kind, &acc);
    for (double* v : vertices)
    {
        tesselator_accepter::vertex_callback(v, &acc);
    }
    tesselator_accepter::end_callback(&acc);
}

std::vector<float> xs(const array<point>& strip)
{
    std::vector<float> out;
    for (int i = 0; i < strip.size(); ++i)
    {
        out.push_back(strip[i].m_x);
    }
    return out;
}

// Points are (i, 0) so the strip reads as the list of their numbers.
TEST(TesselatorAccepterTest, JoinsStripsFansAndTrianglesIntoOneStrip)
{
    s_tesselator_accepter_allocator.m_count = 0;
    tesselator_accepter acc;

    // A fan alone: p1, p0, p2, p3, then the centre before each further rim point.
    deliver(acc, GL_TRIANGLE_FAN, slots({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    EXPECT_EQ(xs(acc.strip), (std::vector<float>{1, 0, 2, 3, 0, 4, 0, 5}));

    // A strip after it: the fan's last point and the strip's first point repeated, then the strip.
    deliver(acc, GL_TRIANGLE_STRIP, slots({{10, 0}, {11, 0}, {12, 0}, {13, 0}}));
    EXPECT_EQ(xs(acc.strip), (std::vector<float>{1, 0, 2, 3, 0, 4, 0, 5, 5, 10, 10, 11, 12, 13}));

    // Separate triangles: each joined to the previous by its last and the next one's first point.
    acc.strip.resize(0);
    deliver(acc, GL_TRIANGLES, slots({{20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0}, {25, 0}}));
    EXPECT_EQ(xs(acc.strip), (std::vector<float>{20, 21, 22, 22, 23, 23, 24, 25}));

    // A fan after triangles starts at its first rim point.
    deliver(acc, GL_TRIANGLE_FAN, slots({{30, 0}, {31, 0}, {32, 0}, {33, 0}}));
    EXPECT_EQ(xs(acc.strip), (std::vector<float>{20, 21, 22, 22, 23, 23, 24, 25, 25, 31, 31, 30, 32, 33}));
}

TEST(TesselatorAccepterTest, ShortPrimitivesAddOnlyWhatTheyHold)
{
    s_tesselator_accepter_allocator.m_count = 0;
    tesselator_accepter acc;
    deliver(acc, GL_TRIANGLE_STRIP, {});
    EXPECT_EQ(acc.strip.size(), 0);
    // A three-point fan is its one triangle, read from its rim as the longer fans are.
    deliver(acc, GL_TRIANGLE_FAN, slots({{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(xs(acc.strip), (std::vector<float>{1, 0, 2}));
    // A fan or a triangle list too short for a triangle adds nothing, not even a joint.
    deliver(acc, GL_TRIANGLE_FAN, slots({{5, 0}, {6, 0}}));
    deliver(acc, GL_TRIANGLES, slots({{7, 0}, {8, 0}}));
    EXPECT_EQ(xs(acc.strip), (std::vector<float>{1, 0, 2}));
    // Points beyond the last whole triangle are left out.
    deliver(acc, GL_TRIANGLES, slots({{10, 0}, {11, 0}, {12, 0}, {13, 0}}));
    EXPECT_EQ(xs(acc.strip), (std::vector<float>{1, 0, 2, 2, 10, 10, 11, 12}));
}

TEST(TesselatorAccepterTest, CrossingVerticesBeyondThePoolAreDroppedNotWrittenPast)
{
    s_log.clear();
    flashrt::register_log_callback(record_log);
    tesselator_accepter acc;
    double coords[3] = {1.0, 2.0, 0.0};
    void* data[4] = {nullptr, nullptr, nullptr, nullptr};
    float weights[4] = {0, 0, 0, 0};

    s_tesselator_accepter_allocator.m_count = tesselator_accepter_allocator::SLOT_COUNT - 1;
    void* last = nullptr;
    tesselator_accepter::combine_callback(coords, data, weights, &last, &acc);
    EXPECT_EQ(last, s_tesselator_accepter_allocator.m_slots[tesselator_accepter_allocator::SLOT_COUNT - 1]);
    void* beyond = &acc;
    tesselator_accepter::combine_callback(coords, data, weights, &beyond, &acc);
    EXPECT_EQ(beyond, nullptr);
    EXPECT_EQ(s_tesselator_accepter_allocator.m_count, tesselator_accepter_allocator::SLOT_COUNT);
    EXPECT_EQ(s_log.size(), 1u);

    // A whole polygon whose crossings find the pool full: the tessellator reports the missing
    // vertices and delivers nothing; the pool's neighbours are untouched (ASan watches them).
    s_tesselator_accepter_allocator.m_count = tesselator_accepter_allocator::SLOT_COUNT - 6;
    const point hexagon_pair[6] = {{0, 0}, {60, 0}, {30, 60}, {0, 40}, {30, -20}, {60, 40}};
    gluTessBeginPolygon(acc.tesselator, &acc);
    for (int contour = 0; contour < 2; ++contour)
    {
        gluTessBeginContour(acc.tesselator);
        for (int i = 0; i < 3; ++i)
        {
            const point& p = hexagon_pair[contour * 3 + i];
            double* slot = s_tesselator_accepter_allocator.take(p.m_x, p.m_y, 0.0);
            ASSERT_NE(slot, nullptr);
            gluTessVertex(acc.tesselator, slot, slot);
        }
        gluTessEndContour(acc.tesselator);
    }
    gluTessEndPolygon(acc.tesselator);
    EXPECT_EQ(acc.strip.size(), 0);
    EXPECT_EQ(s_tesselator_accepter_allocator.m_count, tesselator_accepter_allocator::SLOT_COUNT);
    EXPECT_GT(s_log.size(), 1u);
    flashrt::register_log_callback(flashrt::standard_logger);

    // The next intersection starts with an empty pool and works again.
    triangle_intersector ti;
    point a[3] = {{0, 0}, {60, 0}, {30, 60}};
    point b[3] = {{0, 40}, {60, 40}, {30, -20}};
    array<point> out;
    ti.process(a, b, out);
    EXPECT_NEAR(strip_area(out), 1200.0, 1e-3);
}

// Degenerate, huge and non-finite corners under the sanitizers: no crash, no hang, and the strip
// never holds more area than the smaller triangle. A corner that is not finite (the tessellator
// crashes on one that is not a number) gives an empty strip and a log line.
TEST(TriangleIntersectorRobustnessTest, OddTrianglesGiveBoundedStrips)
{
    s_log.clear();
    flashrt::register_log_callback(record_log);
    std::mt19937 rng(51);
    const float specials[] = {0.0f,
                              1e-30f,
                              -1e-30f,
                              1e30f,
                              -1e30f,
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    std::uniform_int_distribution<int> pick(0, 19);
    triangle_intersector ti;
    array<point> out;
    for (int round = 0; round < 2000; ++round)
    {
        point t[6];
        for (point& p : t)
        {
            const int k = pick(rng);
            p.m_x = k < 9 ? specials[k] : coord(rng);
            p.m_y = pick(rng) < 9 ? specials[pick(rng) % 9] : coord(rng);
        }
        if (round % 5 == 0)
        {
            t[4] = t[3]; // collapsed triangle
        }
        const std::size_t lines = s_log.size();
        ti.process(t, t + 3, out);
        ASSERT_LT(out.size(), 200) << round;
        bool finite = true;
        bool small = true;
        for (const point& p : t)
        {
            finite = finite && std::isfinite(p.m_x) && std::isfinite(p.m_y);
            small = small && std::fabs(p.m_x) <= 100.0f && std::fabs(p.m_y) <= 100.0f;
        }
        if (!finite)
        {
            EXPECT_EQ(out.size(), 0) << round;
            EXPECT_EQ(s_log.size(), lines + 1) << round;
        }
        if (small)
        {
            const double limit =
                std::min(std::fabs(signed_area(t[0], t[1], t[2])), std::fabs(signed_area(t[3], t[4], t[5])));
            EXPECT_LE(strip_area(out), limit + 1e-2) << round;
        }
    }
    flashrt::register_log_callback(flashrt::standard_logger);
}

} // namespace
