#pragma once

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// The render pass a node registers a draw in; the scene manager keeps one list per kind.
enum E_SCENE_NODE_RENDER_PASS : std::int32_t
{
    /// Camera list, a node at most once per frame.
    ESNRP_CAMERA = 0,
    /// Light list, nearest first.
    ESNRP_LIGHT = 1,
    /// Sky list, registration order.
    ESNRP_SKY_BOX = 2,
    /// Transparent when the material's technique blends in its first pass, else solid.
    ESNRP_AUTOMATIC = 3,
    ESNRP_SOLID = 4,
    /// Shadow volumes, by render data.
    ESNRP_SHADOW = 5,
    /// A second list sorted by render data.
    ESNRP_RENDER_DATA_SORTED = 6,
    /// Shadow casters, drawn only by the shadow-receiver step.
    ESNRP_SHADOW_CASTER = 7,
    /// Transparent list, farthest first (solid while the force-solid flag is set).
    ESNRP_TRANSPARENT = 8,
    /// No pass is being drawn.
    ESNRP_NONE = 9
};

} // namespace scene
} // namespace vitrel
