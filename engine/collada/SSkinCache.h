#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/matrix4.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace collada
{

/// The per-frame joint data of one skinned mesh, shared by its skin techniques: joint
/// transforms, skinning matrices and the dirty bits that say which results are stale.
struct SSkinCache
{
    enum : std::uint32_t
    {
        ESCF_MATRICES = 0x1,
        ESCF_DUAL_QUATERNIONS = 0x2,
        ESCF_BONE_TEXTURE = 0x4,
        ESCF_BOUNDING_BOX = 0x8,
        /// Every joint-derived result (what an animation update makes stale).
        ESCF_JOINT_DATA = 0xFFFF,
        /// The joint nodes must be looked up again.
        ESCF_JOINT_LOOKUP = 0x10000
    };

    std::uint32_t flags = 0;
    /// Kᵢ: takes a vertex from the skin's bind shape to world space through joint i.
    std::vector<core::CMatrix4<float>, core::SAllocator<core::CMatrix4<float>, 0>> matrices;
    /// The absolute transformation of each joint's node; null when no node has its scope id.
    std::vector<const core::CMatrix4<float>*, core::SAllocator<const core::CMatrix4<float>*, 0>>
        jointTransforms;
};

} // namespace collada
} // namespace vitrel
