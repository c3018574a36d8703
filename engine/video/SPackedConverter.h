#pragma once

#include "engine/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vitrel
{
namespace video
{
namespace pixel_format
{

/// How one channel is narrowed or widened.
enum E_PACKED_CONVERTER_TYPE
{
    /// Shifts only: keeps the top bits when narrowing, and serves equal widths.
    EPCT_SHIFT = 0,
    /// Shifts plus one term that fills the new low bits with the top source bits (up to twice
    /// the source width).
    EPCT_REPLICATE = 1,
    /// The source value indexes a bit-replication table (beyond twice the source width).
    EPCT_TABLE = 2
};

/// Bit-replication tables: the n-bit value repeated to 16 bits.
struct SPackedConverterBase
{
    static const std::uint16_t OneBitCvtTable[2];
    static const std::uint16_t TwoBitsCvtTable[4];
    static const std::uint16_t FourBitsCvtTable[16];

    /// The table for a source channel of `bits` bits, or null when there is none.
    static const std::uint16_t* getTable(std::uint8_t bits);
};

/// Per-call parameters of a packed conversion; `ColourKind` applies to red, green and blue,
/// `AlphaKind` to alpha. Channel arrays are indexed R, G, B, A.
template <E_PACKED_CONVERTER_TYPE ColourKind, E_PACKED_CONVERTER_TYPE AlphaKind>
struct SPackedConverter : SPackedConverterBase
{
    std::uint32_t DstMask[4];
    std::uint8_t RightShift[4];
    std::uint8_t LeftShift[4];
    /// The destination alpha mask when the destination has alpha and the source has not.
    std::uint32_t AlphaFill;
    std::uint32_t SrcMask[4];
    std::uint32_t ReplicationMask[4];
    std::uint8_t ReplicationShift[4];
    std::uint8_t DstShift[4];
    const std::uint16_t* Table[4];
    std::uint8_t TableShift[4];

    SPackedConverter(E_PIXEL_FORMAT sourceFormat, E_PIXEL_FORMAT destinationFormat);

    /// The destination pixel for source pixel `v`.
    inline std::uint32_t operator()(std::uint32_t v) const
    {
        std::uint32_t out = AlphaFill;
        for (int c = 0; c < 4; ++c)
        {
            const E_PACKED_CONVERTER_TYPE kind = c < 3 ? ColourKind : AlphaKind;
            if (kind == EPCT_SHIFT)
                out |= ((v >> RightShift[c]) << LeftShift[c]) & DstMask[c];
            else if (kind == EPCT_REPLICATE)
                out |= ((((v & SrcMask[c]) >> RightShift[c]) << LeftShift[c]) |
                        (((v & ReplicationMask[c]) >> ReplicationShift[c]) << DstShift[c])) &
                       DstMask[c];
            else
                out |= ((static_cast<std::uint32_t>(Table[c][(v & SrcMask[c]) >> RightShift[c]]) >>
                         TableShift[c])
                        << LeftShift[c]) &
                       DstMask[c];
        }
        return out;
    }
};

/// Converts between two integer formats channel by channel, reading source units of `Src` and
/// writing destination pixels of the destination's byte size. Units of equal size may be
/// converted in place. Always returns true.
template <typename Src, typename Dst>
bool convertPackedImpl(E_PIXEL_FORMAT sourceFormat, const Src* source, std::uint32_t sourcePitch,
                       E_PIXEL_FORMAT destinationFormat, Dst* destination, std::uint32_t destinationPitch,
                       std::uint32_t width, std::uint32_t height, bool flip);

/// The same for 3-byte sources (`R8G8B8`, `B8G8R8`). False, writing nothing, for destinations
/// without a storage-unit code (`STENCIL1`, `STENCIL4`).
bool convertPackedFromRGB8(E_PIXEL_FORMAT sourceFormat, const unsigned char* source,
                           std::uint32_t sourcePitch, E_PIXEL_FORMAT destinationFormat, void* destination,
                           std::uint32_t destinationPitch, std::uint32_t width, std::uint32_t height,
                           bool flip);

} // namespace pixel_format
} // namespace video
} // namespace vitrel
