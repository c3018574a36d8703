#include "app/CGesture.h"
#include "app/AppPlatform.h"
#include "app/gxGameState.h"
#include "game/level/CLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using vitrel::core::position2d;
using vitrel::core::vector2d;

class GestureTest : public testing::Test
{
protected:
    GestureTest()
    {
        s_windowWidth = 1024;
        s_windowHeight = 600;
    }
    ~GestureTest() override
    {
        s_windowWidth = 0;
        s_windowHeight = 0;
    }

    /// Feeds the points with 50 between them, as the minigames do.
    void feed(const std::vector<position2d<int>>& points)
    {
        for (const position2d<int>& point : points)
            m_gesture.Update(point, 50.f);
    }

    /// A circle of radius 110 round the screen's centre, starting and ending at its left middle,
    /// fed every 10 degrees; clockwise on the screen goes round the top first.
    void feedCircle(bool clockwise, float dt)
    {
        const float pi = 3.14159265f;
        for (int step = 0; step <= 36; ++step)
        {
            const float angle = static_cast<float>(step) * pi / 18.f;
            const float up = clockwise ? std::sin(angle) : -std::sin(angle);
            m_gesture.Update(position2d<int>(static_cast<int>(std::lround(512.f - 110.f * std::cos(angle))),
                                             static_cast<int>(std::lround(300.f - 110.f * up))),
                             dt);
        }
    }

    CGesture m_gesture;
};

TEST_F(GestureTest, PointsAreStoredTwentyPixelsApartWithTheirShareOfTheTime)
{
    m_gesture.Update(position2d<int>(100, 100), 50.f);
    // Closer than 20 pixels: nothing stored, the time still counts.
    m_gesture.Update(position2d<int>(110, 100), 50.f);
    ASSERT_EQ(m_gesture.getPoints().size(), 1u);
    EXPECT_FLOAT_EQ(m_gesture.getTotalTime(), 100.f);

    // 65 pixels from the last stored point: 20, 40 and 60 along the way.
    m_gesture.Update(position2d<int>(165, 100), 60.f);
    const std::vector<CGesture::SPoint>& points = m_gesture.getPoints();
    ASSERT_EQ(points.size(), 4u);
    const int expectedX[] = {100, 120, 140, 160};
    const float expectedTime[] = {0.f, 120.f, 140.f, 160.f};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(points[i].x, expectedX[i]);
        EXPECT_EQ(points[i].y, 100);
        EXPECT_FLOAT_EQ(points[i].time, expectedTime[i]);
    }
    EXPECT_FLOAT_EQ(m_gesture.getTotalTime(), 160.f);

    m_gesture.Reset();
    EXPECT_TRUE(m_gesture.getPoints().empty());
    EXPECT_FLOAT_EQ(m_gesture.getTotalTime(), 0.f);
}

TEST_F(GestureTest, DirectionsAndTurns)
{
    EXPECT_EQ(CGesture::Direction(1.f, 0.f), 0);
    EXPECT_EQ(CGesture::Direction(0.f, -1.f), 90);
    EXPECT_EQ(CGesture::Direction(0.f, 1.f), -90);
    EXPECT_EQ(CGesture::Direction(-1.f, 0.f), -180);
    EXPECT_EQ(CGesture::Direction(16.f, -12.f), 36);
    EXPECT_EQ(CGesture::Turn(170, -170), 20);
    EXPECT_EQ(CGesture::Turn(-170, 170), -20);
    EXPECT_EQ(CGesture::Turn(0, -180), 180);
    EXPECT_EQ(CGesture::Turn(-180, 0), 180);
}

TEST_F(GestureTest, LineTests)
{
    struct Case
    {
        const char* name;
        std::vector<position2d<int>> points;
        vector2d<float> stroke;
        bool matches;
    };
    const Case cases[] = {
        {"100 px horizontal (6 points)", {{0, 300}, {100, 300}}, {120.f, 0.f}, false},
        {"120 px horizontal (7 points)", {{0, 300}, {120, 300}}, {120.f, 0.f}, true},
        {"120 px leftward", {{500, 300}, {380, 300}}, {-120.f, 0.f}, true},
        {"120 px leftward against a rightward stroke", {{500, 300}, {380, 300}}, {120.f, 0.f}, false},
        {"120 px upward", {{500, 300}, {500, 180}}, {0.f, -120.f}, true},
        {"120 px downward", {{500, 300}, {500, 420}}, {0.f, 120.f}, true},
        // 140 px at 20 degrees up from the horizontal ends at (131, -47) and measures 139.
        {"140 px at 20 degrees", {{0, 0}, {141, -51}}, {120.f, 0.f}, true},
        {"140 px at 45 degrees", {{0, 0}, {106, -106}}, {120.f, 0.f}, false},
        // 120 px at 20 degrees ends at (112, -41) once truncated: 119 px, too short.
        {"120 px slanted at 20 degrees", {{0, 0}, {118, -43}}, {120.f, 0.f}, false},
        {"a 90 degree bend", {{0, 0}, {100, 0}, {100, 100}}, {100.f, 0.f}, false},
        // A diagonal stroke: the wanted direction goes through the arctangent branch.
        {"140 px up and right", {{0, 0}, {106, -106}}, {85.f, -85.f}, true},
        {"140 px down and left", {{200, 0}, {94, 106}}, {-85.f, 85.f}, true},
        {"140 px down and left against up and left", {{200, 0}, {94, 106}}, {-85.f, -85.f}, false},
        // Nearly vertical wanted strokes: |h| reaches 1, the arctangent branch still gives 90 and -90.
        {"120 px upward, wanted a hair right of vertical", {{500, 300}, {500, 180}}, {1e-6f, -120.f}, true},
        {"120 px downward, wanted a hair left of vertical", {{500, 300}, {500, 420}}, {-1e-6f, 120.f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_gesture.Reset();
        for (const position2d<int>& point : c.points)
            m_gesture.Update(point, 50.f);
        EXPECT_EQ(m_gesture.MatchLineAnywhere(c.stroke), c.matches);
    }
}

TEST_F(GestureTest, ABendLeavesThreeVertices)
{
    feed({{0, 0}, {100, 0}, {100, 100}});
    m_gesture.MatchLineAnywhere(vector2d<float>(100.f, 0.f));
    const std::vector<vector2d<float>> expected = {{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}};
    EXPECT_EQ(m_gesture.getVertices(), expected);
}

TEST_F(GestureTest, AGradualCurveGetsItsCornerAtTheSharpestTurn)
{
    // Segments at 0, 0, 36, 53, 90 and 90 degrees: turns 0, 36, 17, 37, 0. No turn alone is sharp,
    // but they add up past 69; the sharpest, 37 degrees at (68, -28), becomes the corner.
    feed({{0, 0}, {20, 0}, {40, 0}, {56, -12}, {68, -28}, {68, -48}, {68, -68}});
    ASSERT_EQ(m_gesture.getPoints().size(), 7u);
    EXPECT_FALSE(m_gesture.MatchLineAnywhere(vector2d<float>(0.f, -60.f)));
    const std::vector<vector2d<float>> expected = {{0.f, 0.f}, {68.f, -28.f}, {68.f, -68.f}};
    EXPECT_EQ(m_gesture.getVertices(), expected);
}

TEST_F(GestureTest, GentleTurnsStayOneSegment)
{
    // Turns of 36 and -36 cancel out: no corner, one straight segment from start to end.
    feed({{0, 0}, {20, 0}, {36, -12}, {56, -12}, {76, -12}});
    EXPECT_TRUE(m_gesture.MatchLineAnywhere(vector2d<float>(60.f, 0.f)));
    const std::vector<vector2d<float>> expected = {{0.f, 0.f}, {76.f, -12.f}};
    EXPECT_EQ(m_gesture.getVertices(), expected);
}

TEST_F(GestureTest, CirclesAndTheirDirection)
{
    const position2d<int> centre(512, 300);
    feedCircle(true, 50.f);
    EXPECT_TRUE(m_gesture.MatchCircle(centre, 60, CGesture::ECD_CLOCKWISE));
    EXPECT_TRUE(m_gesture.MatchCircle(centre, 60, CGesture::ECD_ANY));
    EXPECT_FALSE(m_gesture.MatchCircle(centre, 60, CGesture::ECD_COUNTER_CLOCKWISE));
    EXPECT_FALSE(m_gesture.MatchCircle(centre, 60, static_cast<CGesture::ECircleDir>(3)));
    // Elsewhere on the screen, or of another size, it does not match.
    EXPECT_FALSE(m_gesture.MatchCircle(position2d<int>(700, 300), 60, CGesture::ECD_ANY));
    EXPECT_FALSE(m_gesture.MatchCircle(centre, 150, CGesture::ECD_ANY));
    // A zero coordinate skips the centre test; a radius of -50 (0 once enlarged) the size test.
    EXPECT_TRUE(m_gesture.MatchCircle(position2d<int>(0, 300), -50, CGesture::ECD_ANY));

    m_gesture.Reset();
    feedCircle(false, 50.f);
    EXPECT_TRUE(m_gesture.MatchCircle(centre, 60, CGesture::ECD_COUNTER_CLOCKWISE));
    EXPECT_FALSE(m_gesture.MatchCircle(centre, 60, CGesture::ECD_CLOCKWISE));
}

TEST_F(GestureTest, ACircleTracedTooSlowlyIsRejected)
{
    // At 100 per point the last resampled point lies beyond 3000.
    feedCircle(true, 100.f);
    ASSERT_GT(m_gesture.getPoints().back().time, 3000.f);
    EXPECT_FALSE(m_gesture.MatchCircle(position2d<int>(512, 300), 60, CGesture::ECD_CLOCKWISE));
}

TEST_F(GestureTest, TheRadiusIsEnlargedPerScreen)
{
    // The traced radius is about 110: the wanted radius plus the screen's enlargement must come
    // within 70 of it.
    feedCircle(true, 50.f);
    struct Case
    {
        int width;
        int height;
        int radius;
        bool matches;
    };
    const Case cases[] = {
        {1024, 600, 30, true},   // 80
        {1280, 752, 100, false}, // 210
        {1280, 752, 1, true},    // 111
        {800, 480, 20, false},   // 20
        {800, 480, 110, true},   // 110
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
        s_windowWidth = c.width;
        s_windowHeight = c.height;
        EXPECT_EQ(m_gesture.MatchCircle(position2d<int>(512, 300), c.radius, CGesture::ECD_ANY), c.matches);
    }
}

TEST(PointNearTest, IncludesTheDistance)
{
    EXPECT_TRUE(pointNear(position2d<int>(0, 0), position2d<int>(42, 56), 70));
    EXPECT_FALSE(pointNear(position2d<int>(0, 0), position2d<int>(42, 57), 70));
}

TEST(GestureSingletonTest, FollowsTheLiveObject)
{
    {
        CGesture gesture;
        EXPECT_EQ(CGesture::Singleton, &gesture);
    }
    EXPECT_EQ(CGesture::Singleton, nullptr);
}

} // namespace

namespace
{

TEST_F(GestureTest, FeedsAndClearsTheLevelsFingerTrail)
{
    // Without a level the points only go to the recogniser.
    m_gesture.Update(position2d<int>(5, 5), 50.f);

    CLevel level(false);
    FingerSlideTrace& trail = level.GetFingerSlideTrace();
    trail.SetFadingOut(true);
    m_gesture.Update(position2d<int>(100, 200), 50.f);
    // Pushing stops the fading, so the point is taken: the first fills the whole trail.
    EXPECT_FALSE(trail.isFadingOut());
    ASSERT_EQ(trail.getTrail().size(), 10u);
    EXPECT_EQ(trail.getTrail().back(), position2d<int>(100, 200));
    m_gesture.Update(position2d<int>(130, 200), 50.f);
    EXPECT_EQ(trail.getTrail().back(), position2d<int>(130, 200));
    EXPECT_EQ(trail.getTrail().front(), position2d<int>(100, 200));

    m_gesture.Reset();
    EXPECT_TRUE(trail.getTrail().empty());
}

} // namespace

namespace
{

class KindState : public gxGameState
{
public:
    explicit KindState(int kind) : m_kind(kind) {}
    bool isKindOf(int kind) const override { return kind == m_kind; }
    void Update() override {}
    void Render() override {}
    int m_kind;
};

TEST(IngameMenuRequest, OpensTheLevelsMenuOnlyOverGameplayAndIsClearedEitherWay)
{
    CLevel level(false);
    FingerSlideTrace& trail = level.GetFingerSlideTrace();
    struct Case
    {
        bool hasTop;
        int kind;
        bool opened;
    };
    const Case cases[] = {{false, 0, false}, {true, 2, false}, {true, 1, true}};
    for (const Case& c : cases)
    {
        KindState state(c.kind);
        trail.PushFingerPosition(vitrel::core::position2d<int>(10, 10));
        g_shouldOpenIGMenu = true;
        OpenRequestedIngameMenu(c.hasTop ? &state : nullptr);
        EXPECT_FALSE(g_shouldOpenIGMenu) << c.kind;
        // Opening the menu clears the finger trail.
        EXPECT_EQ(trail.getTrail().empty(), c.opened) << c.kind;
    }
}

} // namespace
