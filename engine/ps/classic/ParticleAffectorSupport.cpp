/*
 * Helpers for affectors: a bounds-checked attribute name test, a clock step whose state the caller
 * keeps, and a bounded random draw.
 */
#include "engine/ps/classic/ParticleAffectorSupport.h"

#include "engine/os/Randomizer.h"

#include <cstring>

namespace vitrel
{
namespace scene
{

bool isAttributeAt(io::IAttributes* in, int index, const char* name)
{
    if (!in || index < 0 || static_cast<unsigned int>(index) >= in->getAttributeCount())
        return false;
    const char* found = in->getAttributeName(index);
    return found && std::strcmp(found, name) == 0;
}

bool advanceClock(std::uint32_t& last, std::uint32_t now, float& seconds)
{
    // Zero in `last` marks a clock not yet started.
    const bool started = last != 0;
    // Unsigned subtraction stays right across a counter wrap; 1000 to 1250 gives 0.25.
    seconds = started ? static_cast<float>(now - last) * 0.001f : 0.0f;
    last = now;
    return started;
}

float drawParticleVariation(float variation)
{
    if (!(variation > 0))
        return 0;
    const float scaled = variation * 100.0f;
    const std::uint32_t r = static_cast<std::uint32_t>(os::Randomizer::rand());
    // Draws stay below 2^31, so a modulus at or above that leaves the draw as it is.
    if (!(scaled < 2147483648.0f))
        return static_cast<float>(r) * 0.01f;
    // Variation 2.5 gives modulus 250, so a draw of 1234 leaves 234 and answers about 2.34.
    const std::uint32_t modulus = static_cast<std::uint32_t>(scaled);
    if (modulus == 0)
        return 0;
    return static_cast<float>(r % modulus) * 0.01f;
}

} // namespace scene
} // namespace vitrel
