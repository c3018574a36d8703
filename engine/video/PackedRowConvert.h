#pragma once

// Whole-row converters for the pixel-format pairs that textures and images use most (internal to
// engine_video). They give exactly the generic converters' results, in loops the compiler turns
// into vector code.

#include "engine/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vitrel
{
namespace video
{
namespace pixel_format
{
namespace detail
{

/// Converts `height` rows of `width` pixels when (`sourceFormat`, `destinationFormat`) is one of
/// the specialised pairs: R8G8B8A8 to and from R5G6B5, R4G4B4A4 and R5G5B5A1; B8G8R8A8 to and
/// from R8G8B8A8; R8G8B8 to R8G8B8A8. With `flip` source row 0 lands in the last destination
/// row. In place (`source` equal to `destination`, equal pixel sizes and pitches) only without
/// `flip`. False, touching nothing, for any other pair or case; the caller then takes the
/// generic path.
bool convertSpecialisedPair(E_PIXEL_FORMAT sourceFormat, const std::uint8_t* source,
                            std::uint32_t sourcePitch, E_PIXEL_FORMAT destinationFormat,
                            std::uint8_t* destination, std::uint32_t destinationPitch, std::uint32_t width,
                            std::uint32_t height, bool flip);

} // namespace detail
} // namespace pixel_format
} // namespace video
} // namespace vitrel
