#pragma once

#include <cstdint>

namespace vitrel
{
namespace collada
{

/// How the buffers made from a geometry's data are created: one record for vertex buffers, one
/// for index buffers. The factory's default is client memory, no upload, client data kept.
struct SBufferConfig
{
    /// `video::E_BUFFER_USAGE`; 4 keeps the buffer in client memory (never uploaded).
    std::uint32_t usage = 4;
    /// Non-zero: upload the buffer as soon as the mesh buffer has been built.
    std::uint8_t uploadNow = 0;
    /// Non-zero: after that upload, free the buffer's client copy.
    std::uint8_t releaseClientData = 0;
};

} // namespace collada
} // namespace vitrel
