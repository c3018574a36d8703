/*
 * Steps one global seed per draw and maps its upper half to integer and float ranges; all
 * functions here share that sequence, so adding or dropping a draw changes every later result.
 */
#include "game/objects/GameRandom.h"

#include "engine/os/Timer.h"

std::uint32_t g_nRandomSeed = vitrel::os::Timer::getRealTime();

int getRand()
{
    g_nRandomSeed = g_nRandomSeed * 1664525u + 1013904223u;
    return static_cast<int>(g_nRandomSeed >> 16);
}

int getRand(int a, int b)
{
    getRand();
    const int r = getRand();
    // Computed in 64 bits: the span of [a, b] may not fit an int.
    const std::int64_t span = static_cast<std::int64_t>(b) - a + 1;
    // A span of 0, from b = a - 1, would otherwise divide by zero in the remainder below.
    if (span <= 0)
        return a;
    return static_cast<int>(a + r % span);
}

float getRand(float a, float b)
{
    // The factor is 1/65535, so a draw of 65535 reaches b.
    return a + (b - a) * (static_cast<float>(getRand()) * 0.0000152590219f);
}

int random(int a, int b)
{
    if (b <= a)
        return 0;
    const std::int64_t span = static_cast<std::int64_t>(b) - a;
    return static_cast<int>(a + getRand() % span);
}

int random(int n)
{
    if (n <= 0)
        return 0;
    return getRand() % n;
}
