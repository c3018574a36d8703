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

/// `value` truncated toward zero to a track time or key hint: beyond the range of an int it is
/// held to the nearest end (a plain conversion is undefined there), NaN gives 0.
inline int truncToTrackTime(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return 2147483647;
    if (value < -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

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
