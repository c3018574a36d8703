#pragma once

#include <cstdint>

namespace vitrel
{
namespace ps
{

/// The random generator of one composed particle system: the Park–Miller minimal standard
/// generator (multiplier 48271) in Schrage's form over one signed 32-bit state word. Every
/// model, domain and force of a system draws from the same generator, so the order of draws is
/// part of the system's behaviour. Game thread only.
class PSRandom
{
public:
    static constexpr std::int32_t DefaultSeed = 123456789;

    /// Advances the state and returns state / (2^31 − 1) rounded to float: never 0 while the
    /// state is not 0, exactly 1.0 for the few largest states.
    float Randf()
    {
        step();
        return static_cast<float>(static_cast<double>(State) * (1.0 / 2147483647.0));
    }

    /// Advances the state alone; the models that inline a draw use this and `Randf` alike.
    std::int32_t step()
    {
        std::int32_t s = 48271 * (State % 44488) - 3399 * (State / 44488);
        if (s < 0)
            s += 2147483647;
        State = s;
        return s;
    }

    std::int32_t State = DefaultSeed;
};

} // namespace ps
} // namespace vitrel
