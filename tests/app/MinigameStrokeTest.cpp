// The stroke minigames with the shell's own gesture recogniser: finger strokes handed to the
// minigame controls as the HUD hands them (the first event a press, then moves, then the release).

#include "app/AppPlatform.h"
#include "app/CGesture.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/IGestureServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using vitrel::core::position2d;

// One stroke with the game it is played against. `completes` decides every expectation of the
// test, including the step count.
struct StrokeCase
{
    // Becomes the suffix of the test's name through the lambda at the end of the list, so it must
    // be unique and hold only letters, digits and underscores.
    const char* what;
    const char* kind;
    const char* parameter;
    std::vector<position2d<int>> stroke;
    bool completes;
};

/// A circle of `radius` round the 1024 × 600 screen's centre from its left middle, every 10
/// degrees; clockwise on screen goes over the top first.
std::vector<position2d<int>> Circle(int radius, bool clockwise)
{
    std::vector<position2d<int>> points;
    const float pi = 3.14159265f;
    // Runs to 36 inclusive, giving 37 points, so that the last one closes the circle: with radius
    // 60, steps 0 and 36 both give (452, 300).
    for (int step = 0; step <= 36; ++step)
    {
        const float angle = static_cast<float>(step) * pi / 18.f;
        // Screen y grows downwards and `up` is subtracted from 300: at step 9 a clockwise circle
        // of 60 is at (512, 240), a counter-clockwise one at (512, 360).
        const float up = clockwise ? std::sin(angle) : -std::sin(angle);
        points.emplace_back(static_cast<int>(std::lround(512.f - radius * std::cos(angle))),
                            static_cast<int>(std::lround(300.f - radius * up)));
    }
    return points;
}

/// A straight swipe of 130 pixels by (dx, dy) per 10 pixels, from (400, 300).
std::vector<position2d<int>> Swipe(int dx, int dy)
{
    std::vector<position2d<int>> points;
    // Fourteen points make thirteen moves: Swipe(10, 0) ends at (530, 300).
    for (int i = 0; i <= 13; ++i)
        points.emplace_back(400 + dx * i, 300 + dy * i);
    return points;
}

class MinigameStrokeTest : public testing::TestWithParam<StrokeCase>
{
protected:
    MinigameStrokeTest()
    {
        s_windowWidth = 1024;
        s_windowHeight = 600;
    }
    ~MinigameStrokeTest() override
    {
        s_windowWidth = 0;
        s_windowHeight = 0;
    }

    // Declared first, so the event manager is built before the gesture recogniser and the controls
    // and outlives both.
    GlobalEventManager m_events;
    CGesture m_gesture;
    CMinigameControls m_controls;
};

TEST_P(MinigameStrokeTest, AStrokeCompletesTheGameOnlyInItsOwnShapeAndDirection)
{
    const StrokeCase& c = GetParam();
    // The fixture installs nothing itself: building `m_gesture` must have made it the current
    // service, or the controls would be tested against another recogniser.
    ASSERT_EQ(IGestureServices::Get(), &m_gesture);
    m_controls.start(c.kind, c.parameter, 5000, "", -1, "", -1, "");
    for (std::size_t i = 0; i < c.stroke.size(); ++i)
        m_controls.updateTouch(true, c.stroke[i], i == 0);
    // The release repeats the last point, so it adds no movement to the stroke.
    m_controls.updateTouch(false, c.stroke.back(), false);
    EXPECT_EQ(m_controls.completed(), c.completes);
    EXPECT_EQ(m_controls.GetStep(), c.completes ? 3 : 0);
    // The release already marks the game completed; only this time step ends it. After a wrong
    // stroke the game is still started.
    m_controls.updateTime(16);
    EXPECT_EQ(m_controls.started(), !c.completes);
    EXPECT_EQ(m_controls.success(), c.completes);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, MinigameStrokeTest,
    testing::Values(StrokeCase{"ClockwiseCircle", "circle", "", Circle(60, true), true},
                    StrokeCase{"WideClockwiseCircle", "circle", "", Circle(110, true), true},
                    StrokeCase{"CounterClockwiseCircle", "circle", "", Circle(60, false), false},
                    StrokeCase{"SwipeRight", "line", "right", Swipe(10, 0), true},
                    StrokeCase{"SwipeRightInCapitals", "line", "RIGHT", Swipe(10, 0), true},
                    StrokeCase{"SwipeLeftForRight", "line", "right", Swipe(-10, 0), false},
                    StrokeCase{"SwipeUp", "line", "up", Swipe(0, -10), true},
                    StrokeCase{"SwipeDownForUp", "line", "up", Swipe(0, 10), false},
                    StrokeCase{"ShortSwipe", "line", "left",
                               std::vector<position2d<int>>{{400, 300}, {300, 300}}, false},
                    StrokeCase{"CircleForALine", "line", "right", Circle(60, true), false}),
    [](const testing::TestParamInfo<StrokeCase>& info) { return std::string(info.param.what); });

} // namespace
