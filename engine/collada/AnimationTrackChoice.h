#pragma once

#include <cstdint>

namespace vitrel
{
namespace collada
{

class IAnimationTrackEx;
struct SAnimation;
struct SAnimationData;

/// The track singleton that plays `animation`, chosen by its first channel's type and, for the
/// scene-node transforms, its key storage (8-bit, 16-bit or float keys); null for a null
/// animation, a type or storage no track serves, or an animation that fails its check (logged).
/// The check: the animation has a sampler and a channel, a quantised member finds its offset and
/// scale arrays in the image that holds the animation (or an image registered in a file slot),
/// each on a multiple of four with room for one float per stored number of a key, and, when its
/// key data `data` (a prepared source table of `dataSize` bytes) is
/// given, the sampler's sources lie in the table and inside those bytes, each on a multiple of its
/// element size (the accessors read keys in place), the key times hold at
/// least one key and the output holds keys × stored numbers per key. `name` names the file in
/// the log. Streamed key data is not known here; its blocks are checked when they are read.
IAnimationTrackEx* getAnimationTrackEx(const SAnimation* animation, const SAnimationData* data = nullptr,
                                       std::uint32_t dataSize = 0, const char* name = nullptr);

} // namespace collada
} // namespace vitrel
