#pragma once

namespace vitrel
{
namespace ps
{

/// The most records the particle array of the newer kind can hold (a 32-bit byte count of its
/// records): a larger maximum fails its start, and an unlimited system stops growing there.
const int PS_VNPS_ARRAY_LIMIT = 27531841;
/// The same bound for the older kind's smaller records.
const unsigned PS_SPARTICLE_ARRAY_LIMIT = 42949672u;
/// The most quads a shared billboard index buffer holds (16-bit indices: 4 vertices a quad).
const int PS_MAX_BILLBOARD_QUADS = 16384;

} // namespace ps
} // namespace vitrel
