#pragma once

#include <cstdint>

namespace vitrel
{
namespace collada
{

/// The result of the last key search, shared by every channel searched at one time (the caller
/// owns it, usually on its stack). Callers set `LastTime` to −1 before the first use; with
/// `Enabled` 0 the searches neither read nor write it.
struct SKeyFrameCache
{
    /// Fraction found by the last fractional search.
    float Fraction;
    /// Time (ms) of the last search.
    std::int32_t LastTime;
    /// Key index found by the last search.
    std::int32_t LastKey;
    /// Whether the last search asked for interpolation.
    std::uint8_t LastResult;
    /// 1: searches consult and update the cache.
    std::uint8_t Enabled;
};

} // namespace collada
} // namespace vitrel
