/*
 * Checks how SDL mouse and finger events turn into touch reports for a 1024 x 600 window. Static
 * helpers build raw SDL events, pumpThrough sends them through SDL's own queue and hands each
 * polled event to platform::translateTouchEvent, and sameReports compares the result with the
 * expected list. The queue is shared by the whole process, so the fixture starts the event
 * subsystem before each test and releases it afterwards.
 */
#include "platform/TouchInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

using platform::TouchReport;

/// The event subsystem, with its queue emptied.
class TouchInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Events already waiting would be polled by pumpThrough along with the test's own and
        // could add reports.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    static SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.button.type = type;
        event.button.which = which;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
    // `state` is a mask of the buttons held during the motion, not a button index as in
    // mouseButton.
    static SDL_Event mouseMotion(Uint32 state, int x, int y, Uint32 which = 0)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.which = which;
        event.motion.state = state;
        event.motion.x = x;
        event.motion.y = y;
        return event;
    }
    // `x` and `y` are fractions of the window, 0 to 1; the translation scales them to pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }

    /// Pushes the events through SDL's queue and translates what comes out, in order.
    std::vector<TouchReport> pumpThrough(const std::vector<SDL_Event>& events)
    {
        // Each event is copied because SDL_PushEvent takes a non-const pointer. A return of 1
        // means queued, 0 means filtered out. The check is not fatal because ASSERT cannot be used
        // in a function that returns a value.
        for (SDL_Event event : events)
            EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<TouchReport> reports;
        SDL_Event event;
        // Polling until the queue is empty leaves nothing behind for a later call.
        while (SDL_PollEvent(&event))
        {
            TouchReport report{};
            if (platform::translateTouchEvent(event, 1024, 600, report))
                reports.push_back(report);
        }
        return reports;
    }
};

bool sameReports(const std::vector<TouchReport>& a, const std::vector<TouchReport>& b)
{
    // Equal sizes keep b[i] in range below. Order counts too: the same reports in another sequence
    // do not match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].touchId != b[i].touchId || a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

TEST_F(TouchInputTest, LeftMouseButtonActsAsContactZero)
{
    const std::vector<TouchReport> reports = pumpThrough({
        mouseMotion(0, 5, 5), // no button held: no report
        mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
        mouseMotion(SDL_BUTTON_LMASK, 15, 25),
        mouseMotion(SDL_BUTTON_RMASK, 16, 26), // only the right button held
        mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1100, 700),
        mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1),
        mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 1),
    });
    // The release at (1100, 700) lies outside the window and is expected unchanged, not clamped to
    // its edge.
    EXPECT_TRUE(sameReports(reports, {{TouchReport::Press, 0, 10, 20},
                                      {TouchReport::Move, 0, 15, 25},
                                      {TouchReport::Release, 0, 1100, 700}}));
}

TEST_F(TouchInputTest, FingersKeepTheirIdsAndAreScaledToTheWindow)
{
    const std::vector<TouchReport> reports = pumpThrough({
        finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
        finger(SDL_FINGERDOWN, 9, 1.0f, 1.0f),
        finger(SDL_FINGERMOTION, 7, 0.25f, 0.1f),
        finger(SDL_FINGERUP, 9, 0.999f, 0.999f),
        finger(SDL_FINGERUP, 7, 0.f, 0.f),
    });
    // Fractions of a pixel are dropped, not rounded: 0.999 * 1024 = 1022.976 gives 1022. A
    // position of 1.0 gives (1024, 600), one past the last pixel.
    EXPECT_TRUE(sameReports(reports, {{TouchReport::Press, 7, 512, 300},
                                      {TouchReport::Press, 9, 1024, 600},
                                      {TouchReport::Move, 7, 256, 60},
                                      {TouchReport::Release, 9, 1022, 599},
                                      {TouchReport::Release, 7, 0, 0}}));
}

TEST_F(TouchInputTest, MouseEventsMadeFromTouchesAreIgnored)
{
    // SDL_TOUCH_MOUSEID marks mouse events that SDL makes from a touch. If they were translated,
    // one finger would be reported twice, as contact 3 and as contact 0.
    const std::vector<TouchReport> reports = pumpThrough({
        finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f),
        mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 512, 300, SDL_TOUCH_MOUSEID),
        mouseMotion(SDL_BUTTON_LMASK, 520, 300, SDL_TOUCH_MOUSEID),
        mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 520, 300, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERUP, 3, 0.5f, 0.5f),
    });
    EXPECT_TRUE(
        sameReports(reports, {{TouchReport::Press, 3, 512, 300}, {TouchReport::Release, 3, 512, 300}}));
}

TEST_F(TouchInputTest, OtherEventsGiveNoReport)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    EXPECT_TRUE(pumpThrough({key, wheel}).empty());
}

} // namespace
