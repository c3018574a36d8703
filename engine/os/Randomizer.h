#pragma once

#include <cstdint>

namespace vitrel
{
namespace os
{

/// The engine's process-wide pseudo-random generator: the multiplicative generator with multiplier
/// 40692 and modulus 2147483399, computed in Schrage's form. Main thread only.
class Randomizer
{
public:
    /// The seed at process start (each byte 0x0F).
    static constexpr std::int32_t InitialSeed = 252645135;

    static std::int32_t Seed;

    /// Steps the generator and returns the new seed, between 1 and 2147483398.
    static std::int32_t rand();
    /// Restores the initial seed.
    static void reset();
};

} // namespace os
} // namespace vitrel
