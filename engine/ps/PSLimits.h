#pragma once

namespace vitrel
{
namespace ps
{

/// The most particles one system holds, whatever its record asks for: a hostile maximum or
/// birth rate cannot make the array huge.
const int PS_MAX_PARTICLES = 65536;
/// The most particles reserved up front at a start; beyond it the array grows as births come.
const int PS_RESERVE_PARTICLES = 16384;
/// The most quads a shared billboard index buffer holds (16-bit indices: 4 vertices a quad).
const int PS_MAX_BILLBOARD_QUADS = 16384;

} // namespace ps
} // namespace vitrel
