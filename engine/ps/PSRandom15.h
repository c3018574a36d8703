#pragma once

#include <cstdint>

namespace vitrel
{
namespace ps
{

/// A seedable generator of 15-bit values (0 … 32767), for the particle code that compares a
/// draw against 32767: the C library's `rand` spans 0 … 2^31 − 1 on this platform, so it cannot
/// serve. The classic linear congruential step (multiplier 1103515245, increment 12345), bits
/// 16 … 30 of the state. One generator per user; game thread only.
class PSRandom15
{
public:
    static constexpr int Max = 32767;

    explicit PSRandom15(std::uint32_t seed = 1) : State(seed) {}

    void seed(std::uint32_t seed) { State = seed; }

    /// The next value in 0 … 32767.
    int next()
    {
        State = State * 1103515245u + 12345u;
        return static_cast<int>((State >> 16) & 0x7FFFu);
    }

    /// The process-wide generator of the particle code that has no system of its own to draw from.
    static PSRandom15& shared();

    std::uint32_t State;
};

} // namespace ps
} // namespace vitrel
