#pragma once

#include "engine/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vitrel
{
namespace video
{
namespace pixel_format
{

/// Flag bits of `SPixelFormatDesc::Flags`.
enum E_PIXEL_FORMAT_FLAG : std::uint32_t
{
    PFF_ALPHA = 0x01,
    PFF_FLOAT = 0x02,
    PFF_LUMINANCE = 0x04,
    PFF_COMPRESSED = 0x08,
    PFF_DEPTH = 0x10,
    PFF_STENCIL = 0x20,
    /// Channels are bit fields of a 16- or 32-bit unit, or the pixel is smaller than a byte.
    PFF_PACKED = 0x40
};

/// One row of the descriptor table. Channel arrays are indexed R, G, B, A. Masks describe the
/// pixel read as a little-endian unsigned integer of `BytesPerUnit` bytes.
struct SPixelFormatDesc
{
    std::uint32_t Flags;
    std::uint32_t ChannelMask[4];
    /// 0 byte components, 1 one 16-bit unit, 2 one 32-bit unit, 3 16-bit float components,
    /// 4 32-bit float components, 255 less than one byte per pixel.
    std::uint8_t UnitType;
    /// Bytes per pixel, or per block for block-compressed formats.
    std::uint8_t BytesPerUnit;
    std::uint8_t BitsPerPixel;
    std::uint8_t ChannelCount;
    std::uint8_t ChannelBits[4];
    std::uint8_t ChannelShift[4];
    /// Byte (or float element) holding each channel; 255 when absent or not a whole component.
    std::uint8_t ComponentIndex[4];
    std::uint8_t BlockWidth;
    std::uint8_t BlockHeight;
    std::uint8_t BlockDepth;
    std::uint8_t MinSizeInBytes;
};

namespace detail
{
/// The constant descriptor table, one row per `E_PIXEL_FORMAT` value including `UNKNOWN`.
extern const SPixelFormatDesc PFDTable[UNKNOWN + 1];
} // namespace detail

/// The descriptor of `format`; values outside the enumeration get the row of `UNKNOWN`.
inline const SPixelFormatDesc& getDesc(E_PIXEL_FORMAT format)
{
    const unsigned index = static_cast<unsigned>(format);
    return detail::PFDTable[index <= static_cast<unsigned>(UNKNOWN) ? index : static_cast<unsigned>(UNKNOWN)];
}

} // namespace pixel_format
} // namespace video
} // namespace vitrel
