/*
 * Feeds touch reports into the static queue of the touch screen and checks which events a recorder
 * receives through the global event manager. Reports enter through the platform's notify functions
 * or directly through `AddTouchEvent`, wait in a 512-slot ring, are raised by the screen's update
 * and delivered by the manager's. The cases cover order, area limits, orientation, start-up and
 * overflow. The ring is static, so the base fixture resets its indices for each test.
 */
#include "TouchTestSupport.h"

#include "app/AppPlatform.h"
#include "app/TouchScreenIPhone.h"
#include "game/shop/CGameSettings.h"

#include <memory>

namespace
{

class TouchScreenTest : public TouchFixture
{
protected:
    TouchScreenIPhone m_screen{vitrel::core::rect<short>(0, 0, 1024, 600)};

    /// One frame as the application runs it: the touch screen first, then the event manager.
    void frame()
    {
        m_screen.update(33.f);
        m_events.update(33.f);
    }
};

TEST_F(TouchScreenTest, ReportsBecomeEventsDeliveredByTheManagerInArrivalOrder)
{
    notifyTouchPress(100, 200, 3);
    notifyTouchPress(300, 400, 7);
    notifyTouchMoved(110, 210, 3);
    notifyTouchReleased(120, 220, 3);

    m_screen.update(33.f);
    // Raised into the manager's queue, not delivered yet.
    EXPECT_TRUE(m_recorder.seen.empty());
    // One event per report; touches 3 and 7 stay interleaved rather than grouped by id.
    EXPECT_EQ(m_events.GetQueuedEventCount(), 4u);

    m_events.update(33.f);
    const std::vector<SeenTouch> expected = {
        {'P', 100, 200, 3}, {'P', 300, 400, 7}, {'M', 110, 210, 3}, {'R', 120, 220, 3}};
    EXPECT_EQ(m_recorder.seen, expected);

    // Nothing new: the next frame raises nothing.
    m_recorder.seen.clear();
    frame();
    EXPECT_TRUE(m_recorder.seen.empty());
}

TEST_F(TouchScreenTest, OnlyPressesAreLimitedToTheArea)
{
    struct Case
    {
        const char* name;
        // 0 is a press, 1 a move, 2 a release.
        int kind;
        int x;
        int y;
        std::vector<SeenTouch> expected;
    };
    // The area's far edges are inclusive: a press at x = 1024 counts, one at 1025 does not. Moves
    // and releases pass with their coordinates unclamped.
    const Case cases[] = {
        {"press on the far corner", 0, 1024, 600, {{'P', 1024, 600, 1}}},
        {"press on the origin", 0, 0, 0, {{'P', 0, 0, 1}}},
        {"press right of the area", 0, 1025, 0, {}},
        {"press below the area", 0, 5, 601, {}},
        {"press left of the area", 0, -1, 5, {}},
        {"release outside", 2, 1025, 0, {{'R', 1025, 0, 1}}},
        {"move outside", 1, 2000, -40, {{'M', 2000, -40, 1}}},
        {"unknown kind", 9, 10, 10, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_recorder.seen.clear();
        TouchScreenBase::AddTouchEvent(c.kind, c.x, c.y, 1);
        frame();
        EXPECT_EQ(m_recorder.seen, c.expected);
        // First one past last, modulo 512, means empty: a rejected report must also leave the
        // ring, not wait for the next frame.
        EXPECT_EQ(TouchScreenBase::s_touchQueueFirst, (TouchScreenBase::s_touchQueueLast + 1) % 512);
    }
}

TEST_F(TouchScreenTest, SetRectReplacesTheArea)
{
    m_screen.setRect(vitrel::core::rect<short>(0, 0, 800, 480));
    // Inside the old width of 1024 but beyond the new 800, so it is dropped.
    TouchScreenBase::AddTouchEvent(0, 900, 10, 0);
    TouchScreenBase::AddTouchEvent(0, 800, 480, 0);
    frame();
    EXPECT_EQ(m_recorder.seen, (std::vector<SeenTouch>{{'P', 800, 480, 0}}));
}

TEST_F(TouchScreenTest, ReportsBeforeTheFirstFrameAreDropped)
{
    // Puts back the state before the first frame, which the fixture had ended.
    mWaitForInit = 1;
    notifyTouchPress(10, 20, 0);
    notifyTouchMoved(10, 20, 0);
    notifyTouchReleased(10, 20, 0);
    frame();
    EXPECT_TRUE(m_recorder.seen.empty());
}

TEST_F(TouchScreenTest, ReportsAreTurnedByTheScreenOrientation)
{
    struct Case
    {
        int orientation;
        std::vector<SeenTouch> expected;
    };
    // Orientation 2 is a half turn: (10, 20) becomes (1024 - 10, 600 - 20) = (1014, 580). For 1
    // and 3 this press yields no event.
    const Case cases[] = {
        {0, {{'P', 10, 20, 2}}},
        {2, {{'P', 1014, 580, 2}}},
        {1, {}},
        {3, {}},
    };
    CGameSettings settings;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        settings.m_iOrientation = c.orientation;
        m_recorder.seen.clear();
        notifyTouchPress(10, 20, 2);
        frame();
        EXPECT_EQ(m_recorder.seen, c.expected);
    }
}

TEST_F(TouchScreenTest, AFullRingKeepsTheWaitingReportsAndDropsTheNewest)
{
    // 511 reports fill the ring; the rest are dropped instead of emptying it.
    for (int i = 0; i < 600; ++i)
        TouchScreenBase::AddTouchEvent(1, i, 0, 0);
    frame();
    // One of the 512 slots stays free, since a full ring would otherwise look the same as an empty
    // one.
    ASSERT_EQ(m_recorder.seen.size(), 511u);
    for (int i = 0; i < 511; ++i)
        EXPECT_EQ(m_recorder.seen[static_cast<std::size_t>(i)].x, i);

    // Drained, the ring takes reports again, across its wrap-around.
    m_recorder.seen.clear();
    // The 511 reports ended at slot 510, so these take slot 511 and then 0 to 18.
    for (int i = 0; i < 20; ++i)
        TouchScreenBase::AddTouchEvent(1, 1000 + i, 0, 0);
    frame();
    ASSERT_EQ(m_recorder.seen.size(), 20u);
    EXPECT_EQ(m_recorder.seen.front().x, 1000);
    EXPECT_EQ(m_recorder.seen.back().x, 1019);
}

TEST(TouchScreenIPhoneTest, SingletonFollowsTheLiveObject)
{
    // Held by pointer so that the test can destroy it and see the singleton cleared.
    auto screen = std::make_unique<TouchScreenIPhone>(vitrel::core::rect<short>(0, 0, 10, 10));
    EXPECT_EQ(TouchScreenIPhone::Singleton, screen.get());
    EXPECT_EQ(screen->getPriority(), ETP_DEFAULT);
    EXPECT_FALSE(screen->AllowBackgroundTouch());
    screen.reset();
    EXPECT_EQ(TouchScreenIPhone::Singleton, nullptr);
}

} // namespace
