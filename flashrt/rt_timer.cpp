/*
 * Reads the wall clock and splits times in seconds into local calendar fields. Only `get_systime`
 * goes through the replaceable source; `get_ticks` reads the clock directly and is unaffected by
 * it. The field getters convert the given seconds afresh through `local_time`, so their results
 * follow the process's time zone.
 */
#include "flashrt/rt_timer.h"

#include <sys/time.h>
#include <ctime>

namespace flashrt
{

namespace
{

rt_timer::systime_source s_systime_source = nullptr;

std::tm local_time(std::uint64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

} // namespace

std::uint64_t rt_timer::get_ticks()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Microseconds are truncated: 5 s and 250999 us give 5250.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_usec) / 1000u;
}

std::uint64_t rt_timer::get_systime()
{
    if (s_systime_source != nullptr)
    {
        return s_systime_source();
    }
    return static_cast<std::uint64_t>(std::time(nullptr));
}

void rt_timer::set_systime_source(systime_source source)
{
    s_systime_source = source;
}

int rt_timer::get_year(std::uint64_t seconds)
{
    // Counted from 1900, so 2024 gives 124.
    return local_time(seconds).tm_year;
}

int rt_timer::get_fullyear(std::uint64_t seconds)
{
    return local_time(seconds).tm_year + 1900;
}

int rt_timer::get_month(std::uint64_t seconds)
{
    // Zero-based: January is 0.
    return local_time(seconds).tm_mon;
}

int rt_timer::get_date(std::uint64_t seconds)
{
    return local_time(seconds).tm_mday;
}

int rt_timer::get_day(std::uint64_t seconds)
{
    // Day of the week, with Sunday as 0.
    return local_time(seconds).tm_wday;
}

int rt_timer::get_hours(std::uint64_t seconds)
{
    return local_time(seconds).tm_hour;
}

int rt_timer::get_minutes(std::uint64_t seconds)
{
    return local_time(seconds).tm_min;
}

int rt_timer::get_seconds(std::uint64_t seconds)
{
    return local_time(seconds).tm_sec;
}

} // namespace flashrt
