#pragma once

#include <cstdint>

namespace flashrt
{

/// Clock and calendar functions of the runtime.
class rt_timer
{
public:
    /// Milliseconds of the wall clock since the epoch.
    static std::uint64_t get_ticks();
    /// Seconds since the epoch.
    static std::uint64_t get_systime();
    /// Where `get_systime` reads the time: a function of the caller's (tests fix the calendar time
    /// with it); null restores the wall clock.
    typedef std::uint64_t (*systime_source)();
    static void set_systime_source(systime_source source);
    /// Seconds to milliseconds.
    static std::uint64_t get_time(std::uint64_t seconds) { return seconds * 1000; }
    static int get_milli(std::uint64_t /*seconds*/) { return 0; }

    /// Fields of the local time of `seconds`.
    static int get_year(std::uint64_t seconds);
    static int get_fullyear(std::uint64_t seconds);
    static int get_month(std::uint64_t seconds);
    static int get_date(std::uint64_t seconds);
    static int get_day(std::uint64_t seconds);
    static int get_hours(std::uint64_t seconds);
    static int get_minutes(std::uint64_t seconds);
    static int get_seconds(std::uint64_t seconds);
};

} // namespace flashrt
