#include "engine/os/Randomizer.h"

namespace vitrel
{
namespace os
{

std::int32_t Randomizer::Seed = Randomizer::InitialSeed;

namespace
{

constexpr std::int32_t kMultiplier = 40692;
constexpr std::int32_t kModulus = 2147483399;
// Schrage's decomposition of the modulus: kModulus = kMultiplier * kQuotient + kRemainder, with the
// remainder below the quotient, so no intermediate product leaves 32 bits.
constexpr std::int32_t kQuotient = kModulus / kMultiplier;
constexpr std::int32_t kRemainder = kModulus % kMultiplier;
static_assert(kQuotient == 52774 && kRemainder == 3791, "Schrage constants");

} // namespace

std::int32_t Randomizer::rand()
{
    Seed = kMultiplier * (Seed % kQuotient) - kRemainder * (Seed / kQuotient);
    if (Seed < 0)
        Seed += kModulus;
    return Seed;
}

void Randomizer::reset()
{
    Seed = InitialSeed;
}

} // namespace os
} // namespace vitrel
