/*
 * Drives the static Timer from a fake wall clock, so that elapsed time is exact. Real time is the
 * wall clock minus the application's start, while virtual time moves on at ticks, scaled by the
 * speed and held while stopped. All of this state is static and shared by every CTimer, so the
 * fixture resets it around each test.
 */
#include "engine/os/CTimer.h"
#include "engine/os/Timer.h"

#include <gtest/gtest.h>

namespace
{

using vitrel::os::Timer;

std::uint32_t g_fakeWall = 0;

std::uint32_t fakeWallClock()
{
    return g_fakeWall;
}

// Drives the clock from a fake wall clock: the application started at wall time 5000.
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Timer::setWallClock(&fakeWallClock);
        vitrel::os::g_appStart = 5000;
        Timer::StartRealTime = Timer::StaticTime = Timer::LastVirtualTime = 0;
        Timer::VirtualTimerStopCounter = 0;
        Timer::VirtualTimerSpeed = 1.0f;
        Timer::TickCount = 0;
        // The fake wall clock must be in place before initTimer: it now reads 5000, equal to
        // g_appStart, so the timer starts at real time 0.
        at(0);
        Timer::initTimer();
    }

    // Puts the static state back and removes the fake clock, so later tests do not read
    // g_fakeWall.
    void TearDown() override
    {
        Timer::setWallClock(nullptr);
        vitrel::os::g_appStart = 0;
        Timer::StartRealTime = Timer::StaticTime = Timer::LastVirtualTime = 0;
        Timer::VirtualTimerStopCounter = 0;
        Timer::VirtualTimerSpeed = 1.0f;
        Timer::TickCount = 0;
    }

    /// Sets the real time (milliseconds since the application's start).
    static void at(std::uint32_t realTime) { g_fakeWall = 5000 + realTime; }
    static void tickAt(std::uint32_t realTime)
    {
        at(realTime);
        Timer::tick();
    }
};

TEST_F(TimerTest, RealTimeIsMeasuredFromTheApplicationStartAndWraps)
{
    at(1234);
    EXPECT_EQ(Timer::getRealTime(), 1234u);
    vitrel::os::g_appStart = 0xFFFFFF00u;
    g_fakeWall = 0x10;
    // The unsigned difference wraps: 0x10 - 0xFFFFFF00 = 0x110 in 32 bits.
    EXPECT_EQ(Timer::getRealTime(), 0x110u);
}

TEST_F(TimerTest, VirtualTimeAdvancesOnlyAtTicks)
{
    tickAt(100);
    EXPECT_EQ(Timer::getTime(), 100u);
    at(180);
    // Real time is 180 by now, but without a tick the virtual time stays at 100.
    EXPECT_EQ(Timer::getTime(), 100u);
    EXPECT_EQ(Timer::getTime(), 100u);
    tickAt(200);
    EXPECT_EQ(Timer::getTime(), 200u);
    EXPECT_EQ(Timer::TickCount, 2u);
}

TEST_F(TimerTest, SpeedChangesFoldElapsedTimeWithoutJumps)
{
    struct SCase
    {
        float speed;
        std::uint32_t expectedAfter100ms;
        float expectedSpeed;
    };
    // A negative speed is held to 0, which freezes virtual time.
    const SCase cases[] = {{2.0f, 200, 2.0f}, {0.5f, 50, 0.5f}, {-1.0f, 0, 0.0f}, {0.0f, 0, 0.0f}};
    for (const SCase& c : cases)
    {
        Timer::setTime(1000);
        Timer::setSpeed(c.speed);
        EXPECT_EQ(Timer::getSpeed(), c.expectedSpeed);
        // Counting from StaticTime lets exactly 100 ms pass, wherever the earlier cases left the
        // real clock.
        tickAt(Timer::StaticTime + 100);
        EXPECT_EQ(Timer::getTime(), 1000u + c.expectedAfter100ms) << c.speed;
    }

    // One second at speed 1, then one at speed 3: 1000 + 3000.
    Timer::setSpeed(1.0f);
    Timer::setTime(0);
    tickAt(Timer::StaticTime + 1000);
    Timer::setSpeed(3.0f);
    // The speed change alone must not move the time: the second already run keeps its old rate.
    EXPECT_EQ(Timer::getTime(), 1000u);
    tickAt(Timer::StaticTime + 1000);
    EXPECT_EQ(Timer::getTime(), 4000u);
}

TEST_F(TimerTest, StopsNestAndTheStoppedIntervalIsSkipped)
{
    tickAt(300);
    Timer::stopTimer();
    EXPECT_TRUE(Timer::isStopped());
    tickAt(400);
    Timer::stopTimer();
    Timer::startTimer();
    tickAt(900);
    // Two stops and one start leave one stop outstanding, so the ticks at 400 and 900 add nothing
    // to 300.
    EXPECT_TRUE(Timer::isStopped());
    EXPECT_EQ(Timer::getTime(), 300u);

    at(1000);
    Timer::startTimer();
    EXPECT_FALSE(Timer::isStopped());
    // The 700 ms between the stop at 300 and this start are skipped; the 50 ms up to the next tick
    // then give 350.
    EXPECT_EQ(Timer::getTime(), 300u);
    tickAt(1050);
    EXPECT_EQ(Timer::getTime(), 350u);
}

TEST_F(TimerTest, VirtualTimeWrapsInThirtyTwoBits)
{
    Timer::setTime(0xFFFFFFF0u);
    tickAt(0x20);
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10.
    EXPECT_EQ(Timer::getTime(), 0x10u);

    // A long run at a high speed wraps instead of saturating.
    Timer::setSpeed(4.0f);
    Timer::setTime(0);
    tickAt(Timer::StaticTime + 0x40000000u);
    // 0x40000000 ms × 4 is exactly 2^32, which wraps to 0.
    EXPECT_EQ(Timer::getTime(), 0u);
}

TEST_F(TimerTest, EveryTimerObjectShowsTheOneClock)
{
    vitrel::CTimer* first = new vitrel::CTimer();
    vitrel::CTimer* second = new vitrel::CTimer();
    first->setTime(500);
    second->setSpeed(2.0f);
    at(100);
    first->tick();
    // The time set through one object and the speed set through the other combine: 500 + 100 × 2 =
    // 700.
    EXPECT_EQ(second->getTime(), 700u);
    EXPECT_EQ(second->getRealTime(), 100u);
    second->stop();
    EXPECT_TRUE(first->isStopped());
    // A stop made through one object is undone by a start through the other, as they share one
    // stop counter.
    first->start();
    EXPECT_FALSE(second->isStopped());
    EXPECT_EQ(first->getSpeed(), 2.0f);
    EXPECT_EQ(Timer::TickCount, 1u);
    first->drop();
    second->drop();
}

} // namespace
