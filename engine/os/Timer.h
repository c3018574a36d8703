#pragma once

#include <cstdint>

namespace vitrel
{
namespace os
{

/// The application's start time: wall-clock milliseconds truncated to 32 bits, stored once by the
/// platform layer before the device exists. Real time is measured from it.
extern std::uint32_t g_appStart;

/// The engine clock: real time, and a virtual (game) time that advances only when the clock ticks,
/// runs at a settable speed and can be stopped in nested pairs. All times are milliseconds in
/// unsigned 32-bit arithmetic, so they wrap after about 49.7 days. Main thread only.
class Timer
{
public:
    /// Real time at which the current virtual-time run began.
    static std::uint32_t StartRealTime;
    /// Real time of the last tick: the frame's time.
    static std::uint32_t StaticTime;
    /// Virtual time accumulated up to `StartRealTime`.
    static std::uint32_t LastVirtualTime;
    /// 0 while the virtual time runs; each stop lowers it by one, each start raises it by one.
    static std::int32_t VirtualTimerStopCounter;
    /// Factor of virtual time over real time; never negative.
    static float VirtualTimerSpeed;
    /// Number of ticks so far: the engine's frame counter.
    static std::uint32_t TickCount;

    /// Supplies the wall clock in milliseconds truncated to 32 bits. The default reads
    /// `gettimeofday`; tests install their own to drive the clock deterministically.
    using WallClock = std::uint32_t (*)();
    /// Installs the wall clock; null restores the system one.
    static void setWallClock(WallClock clock);
    /// The system wall clock: seconds × 1000 + microseconds ÷ 1000, truncated to 32 bits.
    static std::uint32_t getSystemWallClock();

    /// Waits the given milliseconds on the calling thread. The default sleeps; tests install their
    /// own to count the waits and move their wall clock by them.
    using Sleeper = void (*)(std::uint32_t milliseconds);
    /// Installs the sleeper; null restores the system one.
    static void setSleeper(Sleeper sleeper);
    /// Waits `milliseconds` through the installed sleeper.
    static void sleep(std::uint32_t milliseconds);

    /// Milliseconds since `g_appStart`.
    static std::uint32_t getRealTime();
    /// Starts measuring from now.
    static void initTimer();
    /// Advances the frame: counts the tick and takes now as the frame's time.
    static void tick();
    /// The virtual time as of the last tick.
    static std::uint32_t getTime();
    static void setTime(std::uint32_t time);
    /// Stops the virtual time; stops nest, and each needs its own start.
    static void stopTimer();
    /// Undoes one stop; when none remains the virtual time resumes where it stood.
    static void startTimer();
    /// Sets the speed from now on; a negative speed becomes 0.
    static void setSpeed(float speed);
    static float getSpeed();
    static bool isStopped();
};

} // namespace os
} // namespace vitrel
