/*
 * Derives a scalable, stoppable virtual time from a wall clock that can be replaced. Virtual time
 * is a saved base plus the scaled real time between the start of the run and the last tick, so it
 * stands still between ticks. Setting the time, changing the speed and resuming each begin a new
 * run from the current real time.
 */
#include "engine/os/Timer.h"

#include <chrono>
#include <sys/time.h>
#include <thread>

namespace vitrel
{
namespace os
{

std::uint32_t g_appStart = 0;

std::uint32_t Timer::StartRealTime = 0;
std::uint32_t Timer::StaticTime = 0;
std::uint32_t Timer::LastVirtualTime = 0;
std::int32_t Timer::VirtualTimerStopCounter = 0;
float Timer::VirtualTimerSpeed = 1.0f;
std::uint32_t Timer::TickCount = 0;

namespace
{

Timer::WallClock g_wallClock = nullptr;
Timer::Sleeper g_sleeper = nullptr;

// Truncates the scaled elapsed time to unsigned 32 bits, wrapping like the rest of the clock.
// A product that is not a non-negative number (a NaN speed) counts as no time.
std::uint32_t truncateScaled(float scaled)
{
    // Written as a negated comparison because NaN fails every ordered comparison and so lands here
    // too.
    if (!(scaled >= 0.0f))
        return 0;
    // The bound is 2^64, from which the cast to 64 bits would be undefined.
    if (scaled >= 18446744073709551616.0f)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(scaled));
}

} // namespace

void Timer::setWallClock(WallClock clock)
{
    g_wallClock = clock;
}

void Timer::setSleeper(Sleeper sleeper)
{
    g_sleeper = sleeper;
}

void Timer::sleep(std::uint32_t milliseconds)
{
    if (g_sleeper)
        g_sleeper(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint32_t Timer::getSystemWallClock()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_usec) / 1000u);
}

std::uint32_t Timer::getRealTime()
{
    std::uint32_t wall = g_wallClock ? g_wallClock() : getSystemWallClock();
    // Unsigned subtraction stays right across a wrap: wall 5 with start 4294967290 gives 11.
    return wall - g_appStart;
}

void Timer::initTimer()
{
    StartRealTime = StaticTime = getRealTime();
}

void Timer::tick()
{
    ++TickCount;
    StaticTime = getRealTime();
}

std::uint32_t Timer::getTime()
{
    if (VirtualTimerStopCounter != 0)
        return LastVirtualTime;
    std::uint32_t elapsed = StaticTime - StartRealTime;
    // With a base of 1000, 200 ms elapsed and speed 0.5, the result is 1100.
    return LastVirtualTime + truncateScaled(static_cast<float>(elapsed) * VirtualTimerSpeed);
}

void Timer::setTime(std::uint32_t time)
{
    LastVirtualTime = time;
    StartRealTime = StaticTime = getRealTime();
}

void Timer::stopTimer()
{
    // Only the outermost stop saves the time, and it must do so before the counter changes,
    // because getTime returns the saved base once stopped.
    if (VirtualTimerStopCounter == 0)
        LastVirtualTime = getTime();
    --VirtualTimerStopCounter;
}

void Timer::startTimer()
{
    ++VirtualTimerStopCounter;
    // Restarting the run from now keeps the stopped span out of the virtual time.
    if (VirtualTimerStopCounter == 0)
        StartRealTime = StaticTime = getRealTime();
}

void Timer::setSpeed(float speed)
{
    // The time so far is banked at the old speed first; otherwise the new factor would rescale
    // time already passed and make the clock jump.
    LastVirtualTime = getTime();
    VirtualTimerSpeed = speed < 0.0f ? 0.0f : speed;
    StartRealTime = StaticTime = getRealTime();
}

float Timer::getSpeed()
{
    return VirtualTimerSpeed;
}

bool Timer::isStopped()
{
    return VirtualTimerStopCounter != 0;
}

} // namespace os
} // namespace vitrel
