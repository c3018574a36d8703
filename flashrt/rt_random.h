#pragma once

#include <cstdint>

namespace flashrt
{

/// The runtime's process-wide pseudo-random generator (multiply-with-carry of lag 8). Its state is
/// fixed at start-up and never reseeded.
class rt_random
{
public:
    static std::uint32_t next_random();
    /// Puts the generator back into its start-up state.
    static void reset();
};

} // namespace flashrt
