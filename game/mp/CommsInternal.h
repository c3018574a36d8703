#pragma once

#include <cstdint>

// Helpers shared by the files of Comms.
namespace CommsInternal
{

/// Milliseconds from `since` to `now` on the wrapping 32-bit clock.
inline int Elapsed(int now, int since)
{
    return static_cast<int>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since));
}

inline void WriteLE32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t ReadLE32(const unsigned char* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

/// The local network shared by every Comms.
unsigned short LocalPort();
const char* BroadcastAddress();

} // namespace CommsInternal
