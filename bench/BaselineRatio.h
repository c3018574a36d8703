#pragma once

// A benchmark's time set beside a baseline measured in the same run (memcpy, zlib), so that the
// figure survives a loaded machine: both are timed back to back in short batches and the fastest
// batch of each counts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

namespace bench
{

/// Seconds per call of `fn`: the fastest of several batches of at least 5 ms each.
template <typename Fn>
double secondsPerCall(Fn&& fn)
{
    using Clock = std::chrono::steady_clock;
    double best = std::numeric_limits<double>::infinity();
    for (int batch = 0; batch < 7; ++batch)
    {
        long calls = 0;
        const Clock::time_point start = Clock::now();
        Clock::duration elapsed{};
        do
        {
            fn();
            ++calls;
            elapsed = Clock::now() - start;
        } while (elapsed < std::chrono::milliseconds(5));
        best = std::min(best, std::chrono::duration<double>(elapsed).count() / static_cast<double>(calls));
    }
    return best;
}

/// Sets counter `name` to the time of `measured` divided by the time of `baseline` (2.0: twice as
/// slow as the baseline), and beside it the two times of one call in microseconds, as counters
/// `name`:baseline_us and `name`:us (counters print in name order, so the three stand together).
/// Call it after the timed loop.
template <typename Measured, typename Baseline>
void setBaselineRatio(benchmark::State& state, const char* name, Measured&& measured, Baseline&& baseline)
{
    const double baselineTime = secondsPerCall(baseline);
    const double measuredTime = secondsPerCall(measured);
    const std::string prefix(name);
    state.counters[prefix] = benchmark::Counter(measuredTime / baselineTime);
    state.counters[prefix + ":baseline_us"] = benchmark::Counter(baselineTime * 1e6);
    state.counters[prefix + ":us"] = benchmark::Counter(measuredTime * 1e6);
}

} // namespace bench
