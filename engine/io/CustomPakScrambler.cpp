/*
 * Scrambles and unscrambles a buffer with a repeatable stream of pseudo-random draws. Both public
 * functions run the same loop, which copies the source to the destination, seeds the shared
 * generator and then changes the destination in place. Each direction must consume the draws in
 * the same order (direction, rotation, key bytes), or everything after the first difference
 * decodes wrongly.
 */
#include "engine/io/CustomPakScrambler.h"

#include <cstring>

namespace
{

// The state of the quick linear congruential generator; every call restarts it from its seed.
std::uint32_t g_scrambleState = 0;

// The multiplier and increment of the well-known "quick and dirty" 32-bit generator.
const std::uint32_t kMultiplier = 1664525u;
const std::uint32_t kIncrement = 1013904223u;

// Uses the upper 16 bits of the state, since the low bits of such a generator repeat with short
// periods. An `n` of 0 returns them unreduced.
std::uint32_t getRand(std::uint32_t n)
{
    g_scrambleState = g_scrambleState * kMultiplier + kIncrement;
    const std::uint32_t value = g_scrambleState >> 16;
    return n == 0 ? value : value % n;
}

std::uint32_t RotateLeft(std::uint32_t value, std::uint32_t by, std::uint32_t width)
{
    // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined; the early
    // return for `by` 0 avoids the same shift. With width 8, 0x81 rotated left by 1 gives 0x03.
    const std::uint32_t mask = width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    value &= mask;
    if (by == 0)
        return value;
    return ((value << by) | (value >> (width - by))) & mask;
}

std::uint32_t RotateRight(std::uint32_t value, std::uint32_t by, std::uint32_t width)
{
    return by == 0 ? value : RotateLeft(value, width - by, width);
}

// Runs the draws over every unit of `data`; `decode` picks the direction of the transform.
void Transform(const void* source, std::int32_t length, void* destination, std::uint32_t seed, bool decode)
{
    if (length < 0)
        length = 0;
    if (source != destination && length > 0)
        std::memmove(destination, source, static_cast<std::size_t>(length));
    unsigned char* bytes = static_cast<unsigned char*>(destination);
    g_scrambleState = seed;

    const std::int32_t blocks = length / 4;
    const std::int32_t leftOver = length % 4;
    // The bound is inclusive to reach the left-over unit: 10 bytes make units of 4, 4 and 2.
    for (std::int32_t unit = 0; unit <= blocks; ++unit)
    {
        const std::uint32_t widthBytes = unit < blocks ? 4u : static_cast<std::uint32_t>(leftOver);
        unsigned char* at = bytes + static_cast<std::size_t>(unit) * 4u;
        // The left-over unit draws its direction even when it holds no byte.
        const std::uint32_t direction = getRand(2);
        if (widthBytes == 0)
            break;
        const std::uint32_t width = widthBytes * 8u;
        const std::uint32_t rotation = getRand(width);

        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < widthBytes; ++i)
            value |= static_cast<std::uint32_t>(at[i]) << (8u * i);

        // The first byte drawn ends up highest in the key, so it masks the last byte of the unit.
        std::uint32_t key = 0;
        for (std::uint32_t i = 0; i < widthBytes; ++i)
            key = (key << 8) | getRand(256);

        if (decode)
        {
            // Encoding applies the key and then rotates, so decoding rotates back the opposite way
            // before removing the key.
            value = direction == 1 ? RotateRight(value, rotation, width) : RotateLeft(value, rotation, width);
            value ^= key;
        }
        else
        {
            value ^= key;
            value = direction == 1 ? RotateLeft(value, rotation, width) : RotateRight(value, rotation, width);
        }

        for (std::uint32_t i = 0; i < widthBytes; ++i)
            at[i] = static_cast<unsigned char>(value >> (8u * i));
    }
}

} // namespace

void DECODE_XOR32(const void* source, std::int32_t length, void* destination, std::uint32_t seed)
{
    Transform(source, length, destination, seed, true);
}

void ENCODE_XOR32(const void* source, std::int32_t length, void* destination, std::uint32_t seed)
{
    Transform(source, length, destination, seed, false);
}
