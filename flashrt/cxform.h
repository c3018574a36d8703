#pragma once

namespace flashrt
{

class rgba;
class stream;

/// Colour transform: one row per channel (red, green, blue, alpha) of multiplier m_[c][0] and
/// addend m_[c][1] (colour units 0..255).
class cxform
{
public:
    constexpr cxform() : m_{{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}} {}

    /// The identity, shared by every character without a colour transform of its own.
    static const cxform identity;

    /// CXFORM (no alpha): alpha keeps multiplier 1 and addend 0.
    void read_rgb(stream* in);
    /// CXFORMWITHALPHA.
    void read_rgba(stream* in);

    /// Applies `other` first and this second.
    void concatenate(const cxform& other);
    /// Per channel in·multiplier + addend, clamped to 0..255 and truncated.
    rgba transform(const rgba& in) const;
    /// Multipliers into 0..1 and addends into −255..255 (non-finite values become 0).
    void clamp();

    float m_[4][2];
};

} // namespace flashrt
