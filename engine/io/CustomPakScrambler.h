#pragma once

#include <cstdint>

/// Undoes the game archive scrambling of `length` bytes of `source` into `destination` (the two may
/// be the same buffer, and the archive reader always passes the same one). The generator restarts
/// from `seed` on every call. The data is taken in units: every whole 4-byte block, then the 0 to 3
/// bytes left; each unit is rotated within its width by a drawn amount and direction and then
/// exclusive-ored with drawn key bytes. Uses one process-wide generator state: not re-entrant.
void DECODE_XOR32(const void* source, std::int32_t length, void* destination, std::uint32_t seed);

/// The inverse of `DECODE_XOR32` with the same draws in the same order: what the archive writer
/// stores. Not re-entrant either.
void ENCODE_XOR32(const void* source, std::int32_t length, void* destination, std::uint32_t seed);
