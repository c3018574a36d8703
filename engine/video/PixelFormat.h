#pragma once

#include "engine/video/SPixelFormatDesc.h"

#include <cstdint>

namespace vitrel
{
namespace video
{
namespace pixel_format
{

/// The first format whose four channel masks equal the arguments, else `UNKNOWN`. Four zero
/// masks match the first compressed row.
E_PIXEL_FORMAT getFormat(std::uint32_t rMask, std::uint32_t gMask, std::uint32_t bMask, std::uint32_t aMask);

/// Storage-unit code that selects a packed converter: 0 8-bit, 1 16-bit, 2 32-bit, 255 none.
std::uint8_t getPackedType(E_PIXEL_FORMAT format);

/// Bytes of one row of pixels, or of blocks for block-compressed formats. A pitch beyond 32 bits
/// saturates at 0xFFFFFFFF rather than wrapping to a small value.
std::uint32_t computePitch(E_PIXEL_FORMAT format, std::uint32_t width);
/// `computePitch` in 64 bits, exact for every width.
std::uint64_t computeWidePitch(E_PIXEL_FORMAT format, std::uint32_t width);

/// Bytes of one 2D image, at least the format's minimum size; saturates at 0xFFFFFFFF.
std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height);
/// Bytes of a 3D image: depth slices, the minimum applying to each.
std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t depth);

/// Bytes of mip level `level`. With `uniformPitch` every level keeps the row width of level 0.
std::uint32_t computeMipmapSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                       std::uint8_t level, bool uniformPitch);
std::uint32_t computeMipmapSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t depth, std::uint8_t level, bool uniformPitch);

/// Bytes of a mip chain of `levelCount` levels (0 for none).
std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                 std::uint8_t levelCount, bool uniformPitch);
std::uint32_t computeSizeInBytes(E_PIXEL_FORMAT format, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t depth, std::uint8_t levelCount, bool uniformPitch);

/// Fills table[destination component] with the source component that feeds it (red, and green and
/// blue unless the destination is luminance, and alpha when both formats have alpha); other
/// entries keep what the caller put there. Entries of channels that are not whole components
/// (index 255) are not written.
void computeRelativeSwizzleTable(E_PIXEL_FORMAT sourceFormat, E_PIXEL_FORMAT destinationFormat,
                                 std::uint8_t table[4]);

/// Swaps big-endian units of `format` into little-endian order from `source` into `destination`
/// (which may be the same buffer). False, with nothing written, for compressed and byte formats
/// and when the data is already little-endian.
bool swapBytes(E_PIXEL_FORMAT format, const void* source, std::uint32_t sizeInBytes, bool isLittleEndian,
               void* destination);

} // namespace pixel_format
} // namespace video
} // namespace vitrel
