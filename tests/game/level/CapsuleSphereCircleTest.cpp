/*
 * Checks where capsules meet capsules and spheres, and which line segments a circle sends to the
 * video driver. The capsule tests run tables of cases through the overloads that answer yes or no
 * and those that also return points, so the answers and the points are compared for the same
 * shapes. The circle tests put a recording driver behind the level's shell services, call Draw and
 * compare the recorded segments with an ellipse computed here. The services are process-wide
 * state, so the fixture saves them first and puts them back after each test.
 */
#include "game/level/Capsule.h"
#include "game/level/Circle.h"
#include "game/level/LevelShellServices.h"
#include "game/level/Sphere.h"

#include "engine/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// Compares per component with an absolute tolerance of 1e-5, so it suits coordinates of the small
// size used here. The label is printed on failure and names the table row.
void expectNear(const vector3df& actual, const vector3df& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

TEST(CapsuleTest, CapsulesIntersectUpToTouching)
{
    struct Case
    {
        const char* name;
        Capsule first;
        Capsule second;
        bool intersects;
        // The point on the first capsule's axis that is nearest to the second axis.
        vector3df axisPoint;
        // Lies on the way from the second axis point to the first, half the second radius along.
        // For the touching parallel axes that is 3 - 2 / 2 = 2, and for the crossing ones 1 - 0.5
        // / 2 = 0.75.
        vector3df contactPoint;
    };
    const Case cases[] = {
        // Parallel axes 3 apart with radii 1 + 2: touching counts. s = 0 for parallel axes.
        {"touching parallel axes",
         Capsule({0, 0, 0}, {10, 0, 0}, 1),
         Capsule({0, 3, 0}, {10, 3, 0}, 2),
         true,
         {0, 0, 0},
         {0, 2, 0}},
        {"just apart",
         Capsule({0, 0, 0}, {10, 0, 0}, 1),
         Capsule({0, 3.01f, 0}, {10, 3.01f, 0}, 2),
         false,
         {0, 0, 0},
         {0, 2.01f, 0}},
        // Parallel and shifted: t clamps to 0 and s follows to the middle of the first axis.
        {"shifted parallel axes",
         Capsule({0, 0, 0}, {10, 0, 0}, 1),
         Capsule({5, 3, 0}, {15, 3, 0}, 2),
         true,
         {5, 0, 0},
         {5, 2, 0}},
        {"crossing axes one apart",
         Capsule({-5, 0, 0}, {5, 0, 0}, 0.5f),
         Capsule({0, -5, 1}, {0, 5, 1}, 0.5f),
         true,
         {0, 0, 0},
         {0, 0, 0.75f}},
        // Zero-length axes compare their points.
        {"two points touching",
         Capsule({0, 0, 0}, {0, 0, 0}, 1),
         Capsule({0, 1.5f, 0}, {0, 1.5f, 0}, 0.5f),
         true,
         {0, 0, 0},
         {0, 1.25f, 0}},
        {"two points apart",
         Capsule({0, 0, 0}, {0, 0, 0}, 1),
         Capsule({0, 1.6f, 0}, {0, 1.6f, 0}, 0.5f),
         false,
         {0, 0, 0},
         {0, 1.35f, 0}},
        {"point against a segment",
         Capsule({5, 2, 0}, {5, 2, 0}, 1),
         Capsule({0, 0, 0}, {10, 0, 0}, 1),
         true,
         {5, 2, 0},
         {5, 0.5f, 0}},
        {"segment against a point",
         Capsule({0, 0, 0}, {10, 0, 0}, 1),
         Capsule({5, 2, 0}, {5, 2, 0}, 1),
         true,
         {5, 0, 0},
         {5, 1.5f, 0}},
        // The other axis point lies within half the other radius: the contact is the axis point.
        {"deep overlap",
         Capsule({0, 0, 0}, {10, 0, 0}, 1),
         Capsule({5, 0.5f, 0}, {5, 0.5f, 0}, 2),
         true,
         {5, 0, 0},
         {5, 0, 0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.first.TestCapsuleIntersection(c.second), c.intersects) << c.name;
        vector3df axisPoint;
        vector3df contactPoint;
        // Both points are compared for the rows that do not intersect as well, so the method has
        // to fill them before it answers false.
        EXPECT_EQ(c.first.TestCapsuleIntersection(c.second, axisPoint, contactPoint), c.intersects) << c.name;
        expectNear(axisPoint, c.axisPoint, c.name);
        expectNear(contactPoint, c.contactPoint, c.name);
    }
}

// Unlike two capsules, a capsule and a sphere exactly the sum of their radii apart do not
// intersect. The contact point is the sphere's centre moved towards the axis by half the sphere's
// radius: a centre at x = 12 with radius 1.5 beyond the end at x = 10 gives 12 - 0.75 = 11.25.
TEST(CapsuleTest, SpheresMustOverlapStrictly)
{
    const Capsule capsule({0, 0, 0}, {10, 0, 0}, 1);
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool intersects;
        vector3df axisPoint;
        vector3df contactPoint;
    };
    const Case cases[] = {
        {"exactly the radius sum away", Sphere({5, 3, 0}, 2), false, {5, 0, 0}, {5, 2, 0}},
        {"just inside", Sphere({5, 2.99f, 0}, 2), true, {5, 0, 0}, {5, 1.99f, 0}},
        {"beyond the end: the end point", Sphere({12, 0, 0}, 1.5f), true, {10, 0, 0}, {11.25f, 0, 0}},
        {"before the start: the start point",
         Sphere({-1, 1, 0}, 1),
         true,
         {0, 0, 0},
         {-0.6464466f, 0.6464466f, 0}},
        {"centre on the axis: the axis point", Sphere({3, 0, 0}, 2), true, {3, 0, 0}, {3, 0, 0}},
    };
    for (const Case& c : cases)
    {
        vector3df axisPoint;
        EXPECT_EQ(capsule.TestSphereIntersection(c.sphere, axisPoint), c.intersects) << c.name;
        expectNear(axisPoint, c.axisPoint, c.name);
        vector3df contactPoint;
        EXPECT_EQ(capsule.TestSphereIntersection(c.sphere, axisPoint, contactPoint), c.intersects) << c.name;
        expectNear(contactPoint, c.contactPoint, c.name);
    }

    // A capsule whose ends coincide behaves as a sphere.
    const Capsule point({1, 1, 1}, {1, 1, 1}, 1);
    vector3df axisPoint;
    // The centres are 1.9 apart, under the radius sum of 2. The next sphere is exactly 2 away and
    // therefore misses, yet the axis point checked after it is still the capsule's point.
    EXPECT_TRUE(point.TestSphereIntersection(Sphere({1, 1, 2.9f}, 1), axisPoint));
    EXPECT_FALSE(point.TestSphereIntersection(Sphere({1, 1, 3}, 1), axisPoint));
    expectNear(axisPoint, {1, 1, 1}, "point capsule");
}

/// A null driver that records the 3D lines it is asked to draw.
class LineRecorder : public vitrel::video::CNullDriver
{
public:
    LineRecorder() : CNullDriver(static_cast<vitrel::IDevice*>(nullptr)) {}

    void draw3DLine(const vector3df& start, const vector3df& end, vitrel::video::SColor colour) override
    {
        lines.push_back({start, end, colour.color});
    }

    struct Line
    {
        vector3df start;
        vector3df end;
        std::uint32_t colour;
    };
    // Keeps the segments in drawing order, which the arc checks rely on.
    std::vector<Line> lines;
};

// The driver callback is a lambda without captures, so it can reach the current fixture's recorder
// only through a variable at namespace scope.
LineRecorder* g_recorder = nullptr;

class CircleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = LEVEL_GetShellServices();
        g_recorder = &m_recorder;
        // Starts from a copy of the installed services so that replacing the driver callback
        // leaves the others as they were.
        SLevelShellServices services = m_saved;
        services.getVideoDriver = []() -> vitrel::video::IVideoDriver* { return g_recorder; };
        LEVEL_InstallShellServices(services);
    }
    void TearDown() override
    {
        // The saved services go back before the pointer is cleared and the recorder is destroyed
        // with the fixture, so no installed callback leads to a dead driver.
        LEVEL_InstallShellServices(m_saved);
        g_recorder = nullptr;
    }

    LineRecorder m_recorder;
    SLevelShellServices m_saved;
};

TEST_F(CircleTest, ArcsTakeStepsOfAtMostAFortiethOfATurnAndCloseToThePieSlice)
{
    // Around the origin in the XY plane, 2 along X (the direction) and 1 across it along Y.
    const Circle circle({0, 0, 0}, {0, 0, 5}, 2.0f, 1.0f);
    // The normal handed in has length 5 and is stored with length 1. The reference direction is
    // still zero here because Draw receives the direction as an argument.
    EXPECT_EQ(circle.m_normal, vector3df(0, 0, 1));
    EXPECT_EQ(circle.m_refDirection, vector3df(0, 0, 0));
    struct Case
    {
        const char* name;
        float angle;
        int arcSteps;
        bool slice;
    };
    // A fortieth of a turn is about 0.157 radians. One radian holds 6.37 of them and takes 7
    // steps; the float nearest to a full turn lies slightly above 2π, so 40 steps would not be
    // enough and 41 are expected.
    const Case cases[] = {
        {"full turn", static_cast<float>(2.0 * M_PI), 41, false},
        {"one radian", 1.0f, 7, true},
        {"quarter turn", 1.5707964f, 11, true},
    };
    auto pointAt = [](float theta) { return vector3df(2.0f * std::cos(theta), std::sin(theta), 0.0f); };
    for (const Case& c : cases)
    {
        m_recorder.lines.clear();
        circle.Draw({1, 0, 0}, c.angle);
        // A partial arc has two more segments than steps: one from its end to the centre before
        // the arc, and one from its start to the centre after it. A full turn has neither.
        const std::size_t expected = static_cast<std::size_t>(c.arcSteps + (c.slice ? 2 : 0));
        // Stops the test on a wrong count, since the code below indexes the recorded lines.
        ASSERT_EQ(m_recorder.lines.size(), expected) << c.name;
        std::size_t first = 0;
        if (c.slice)
        {
            expectNear(m_recorder.lines.front().start, pointAt(c.angle), c.name);
            expectNear(m_recorder.lines.front().end, {0, 0, 0}, c.name);
            expectNear(m_recorder.lines.back().start, {2, 0, 0}, c.name);
            expectNear(m_recorder.lines.back().end, {0, 0, 0}, c.name);
            first = 1;
        }
        // The arc runs from the end angle back to 0 in equal steps.
        for (int i = 0; i < c.arcSteps; ++i)
        {
            const auto& line = m_recorder.lines[first + static_cast<std::size_t>(i)];
            // For one radian in 7 steps the first segment runs from angle 7/7 to 6/7 and the last
            // from 1/7 to 0.
            const float from = c.angle * static_cast<float>(c.arcSteps - i) / static_cast<float>(c.arcSteps);
            const float to =
                c.angle * static_cast<float>(c.arcSteps - i - 1) / static_cast<float>(c.arcSteps);
            expectNear(line.start, pointAt(from), c.name);
            expectNear(line.end, pointAt(to), c.name);
        }
        for (const auto& line : m_recorder.lines)
            EXPECT_EQ(line.colour, 0xFFFFFFFFu) << c.name;
    }
}

// With the callback itself null, Draw has to return without calling it. The recorder stays
// reachable through the global pointer, and TearDown restores the callback from the saved
// services.
TEST_F(CircleTest, NothingIsDrawnWithoutADriver)
{
    SLevelShellServices services = LEVEL_GetShellServices();
    services.getVideoDriver = nullptr;
    LEVEL_InstallShellServices(services);
    const Circle circle({0, 0, 0}, {0, 0, 1}, 1.0f, 1.0f);
    circle.Draw({1, 0, 0}, 1.0f);
    EXPECT_TRUE(m_recorder.lines.empty());
}

} // namespace
