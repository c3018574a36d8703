#pragma once

#include "flashrt/array.h"

#include <cstdint>

namespace flashrt
{

class stream;

/// One stored SWF filter (44 bytes). Only drop shadows, blurs and glows are stored; the fields a
/// kind does not set have no meaning for it.
struct filter
{
    enum kind_code
    {
        DROP_SHADOW = 0,
        BLUR = 1,
        GLOW = 2
    };

    int m_kind;
    /// ARGB: alpha in bits 24–31, red 16–23, green 8–15, blue 0–7.
    std::uint32_t m_color;
    /// Radians.
    float m_angle;
    /// Pixels.
    float m_distance;
    float m_strength;
    bool m_inner;
    bool m_knockout;
    bool m_composite_source;
    /// The drop shadow's last body byte, unchanged.
    int m_flags;
    /// The drop shadow's passes; a glow's level (0–31).
    union
    {
        int m_passes;
        int m_glow_level;
    };
    /// Pixels.
    float m_blur_x;
    float m_blur_y;
    /// A blur's passes; 1 for a glow.
    int m_blur_passes;
};

/// A character's display effect: a blend mode and its filters.
class effect
{
public:
    effect() : m_blend_mode(0) {}

    /// Blend mode 0 and no filters, shared by every character without an effect of its own.
    static const effect identity;

    int m_blend_mode;
    array<filter> m_filters;
};

/// Reads a SWF filter list (a count byte, then the filters) and appends the drop shadows, blurs and
/// glows to `e`'s filters. Bevels and the four gradient, convolution and colour-matrix kinds are
/// skipped by their layouts; an unknown kind is logged and ends the list, since the length of its
/// body is not known.
void read_filter_list(stream* in, effect& e);

} // namespace flashrt
