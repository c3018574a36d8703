#pragma once

namespace vitrel
{
namespace collada
{
struct SAnimation;
class IAnimationTrackEx;
} // namespace collada
namespace ps
{

/// An animation a particle model samples: the record and its track. A loaded file keeps a
/// record's track in its side table, not in the record, so the scene node that binds the
/// animation hands both. Empty when `Animation` or `Track` is null.
struct PAnimationRef
{
    const collada::SAnimation* Animation = nullptr;
    const collada::IAnimationTrackEx* Track = nullptr;

    explicit operator bool() const { return Animation != nullptr && Track != nullptr; }

    /// The animation's length in milliseconds (sampler 0).
    int getLength(const void* database) const;
    /// Writes the value at `timeMs` into `out`, searching from key `hint` (updated).
    void getValue(const void* database, int timeMs, void* out, int& hint, bool interpolate) const;
    /// Samples at normalised time `tau` (× the length, truncated), as the scaled parameters do.
    float sampleScale(const void* database, float tau) const;
};

} // namespace ps
} // namespace vitrel
