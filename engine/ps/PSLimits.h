#pragma once

namespace vitrel
{
namespace ps
{

/// The most particles one system holds. The game's effects hold a few thousand at most, so only a
/// hostile record reaches it: a larger maximum fails its start instead of reserving gigabytes, and
/// an unlimited system stops growing there. It lies below what either kind's particle array can
/// hold (27531841 records of the newer kind, 42949672 of the older), so every maximum those allow
/// and a real file can carry gets its whole reserve.
const int PS_MAX_PARTICLES = 1 << 20;
/// The most quads a shared billboard index buffer holds (16-bit indices: 4 vertices a quad).
const int PS_MAX_BILLBOARD_QUADS = 16384;

} // namespace ps
} // namespace vitrel
