#pragma once

#include <cstdint>

// The game's shared pseudo-random generator. Every draw advances `g_nRandomSeed`; in a
// multiplayer game all peers take the host's seed so that they draw the same sequence. Main thread.

/// Set during static initialisation to the engine's real time in milliseconds.
extern std::uint32_t g_nRandomSeed;

/// seed = seed * 1664525 + 1013904223 (mod 2^32); the new seed's top 16 bits, 0 ... 65535.
int getRand();
/// a + (r mod (b - a + 1)) with r the second of two draws: an integer in [a, b]. With b < a, a
/// (both draws still taken).
int getRand(int a, int b);
/// a + (b - a) * r / 65535 with r one draw: a value in [a, b].
float getRand(float a, float b);
/// 0 when b <= a (no draw); otherwise a + (r mod (b - a)), an integer in [a, b).
int random(int a, int b);
/// 0 when n <= 0 (no draw); otherwise r mod n.
int random(int n);
