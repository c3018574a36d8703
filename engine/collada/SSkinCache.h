#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/dual_quaternion.h"
#include "engine/core/matrix4.h"
#include "engine/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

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
    /// Per joint, the rigid part of Kᵢ as a unit dual quaternion.
    std::vector<core::dual_quaternion, core::SAllocator<core::dual_quaternion, 0>> dualQuaternions;
    /// One texel row per joint row of Kᵢ (RGBA32F, four texels a joint); may be shared with other
    /// skins through the texture manager.
    boost::intrusive_ptr<video::ITexture> boneTexture;
};

} // namespace collada
} // namespace vitrel
