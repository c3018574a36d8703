#pragma once

#include "engine/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vitrel
{
namespace video
{
namespace pixel_format
{

/// Copies or converts a rectangle of `width` × `height` pixels from `source` to `destination`.
/// A pitch of 0 means the format's natural pitch; with `flip` source row 0 lands in the last
/// destination row; `source` may equal `destination` (in place). Block-compressed sources are
/// decoded (PVRTC only). Returns false, after a log line for most refusals, when the pair or the
/// arguments are not supported; the destination is then untouched.
bool convert(E_PIXEL_FORMAT sourceFormat, const void* source, std::uint32_t sourcePitch,
             E_PIXEL_FORMAT destinationFormat, void* destination, std::uint32_t destinationPitch,
             std::uint32_t width, std::uint32_t height, bool flip);

/// Expands `indexBits`-bit palette indices (1, 2, 4 or 8; the first pixel in the top bits of a
/// byte) into pixels of `paletteFormat`, whose entries are 1, 2 or 4 bytes. The palette must
/// hold 2^indexBits entries. Not in place.
bool unpackPalettized(const void* source, std::uint32_t sourcePitch, std::uint8_t indexBits,
                      E_PIXEL_FORMAT paletteFormat, const void* palette, void* destination,
                      std::uint32_t destinationPitch, std::uint32_t width, std::uint32_t height, bool flip);

namespace detail
{
/// `convert` without the specialised row loops of the common pairs: every pair through the
/// generic converters. The reference those loops are checked against.
bool convertGeneric(E_PIXEL_FORMAT sourceFormat, const void* source, std::uint32_t sourcePitch,
                    E_PIXEL_FORMAT destinationFormat, void* destination, std::uint32_t destinationPitch,
                    std::uint32_t width, std::uint32_t height, bool flip);
} // namespace detail

} // namespace pixel_format
} // namespace video
} // namespace vitrel
