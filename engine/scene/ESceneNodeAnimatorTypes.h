#pragma once

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// The kind of an animator, as its `getType` answers.
enum E_SCENE_NODE_ANIMATOR_TYPE : std::uint32_t
{
    ESNAT_FLY_CIRCLE = 0,
    ESNAT_FLY_STRAIGHT = 1,
    ESNAT_FOLLOW_SPLINE = 2,
    ESNAT_ROTATION = 3,
    ESNAT_TEXTURE = 4,
    ESNAT_DELETION = 5,
    ESNAT_COLLISION_RESPONSE = 6,
    ESNAT_CAMERA_FPS = 7,
    ESNAT_CAMERA_MAYA = 8,
    /// An animator of none of the kinds above.
    ESNAT_UNKNOWN = 10
};

} // namespace scene
} // namespace vitrel
