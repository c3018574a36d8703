#pragma once

#include <cstddef>
#include <cstdint>

namespace platform
{

/// Decodes one PVRTC image of `width` × `height` pixels into `output`, which receives
/// width × height pixels of four bytes R, G, B, A (rows of width × 4 bytes), every one written.
/// `twoBitMode` selects 2 bits per pixel (8×4-pixel blocks), else 4 bits per pixel (4×4).
/// The data is the standard PVRTC layout: 64-bit little-endian blocks (modulation word, then
/// colour word) in twiddled (Morton) order over a grid of at least 2×2 blocks. At most
/// `dataSize` bytes are read; blocks beyond the data decode as transparent black and the result
/// is false. True when every block of the grid was present.
bool PVRTCDecompress(const void* data, std::size_t dataSize, bool twoBitMode, std::uint32_t width,
                     std::uint32_t height, std::uint8_t* output);

/// The byte offset of block (blockX, blockY) in a grid of blocksX × blocksY blocks: the low bits
/// of both coordinates interleaved (y in the lower bit of each pair), then the remaining high
/// bits of the longer side. Sizes are rounded up to powers of two.
std::size_t PVRTCBlockOffset(std::uint32_t blockX, std::uint32_t blockY, std::uint32_t blocksX,
                             std::uint32_t blocksY);

} // namespace platform
