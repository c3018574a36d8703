#pragma once

#include "engine/core/vector3d.h"

#include <cstddef>
#include <cstdint>

namespace vitrel
{
namespace collada
{

/// The billboard record a node record points to (32 bytes): how the node turns to the viewer.
struct SBillboard
{
    enum : std::uint32_t
    {
        /// `Mode`: the node only turns about its up axis.
        EBM_AXIAL = 2,
        /// `Facing`: the node faces the view plane instead of the camera's position.
        EBF_VIEW_PLANE = 2
    };

    std::uint32_t Mode;
    std::uint32_t Facing;
    /// The node's local axis turned towards the viewer.
    core::vector3d<float> Axis;
    /// The node's local up axis; in axial mode the axis of rotation.
    core::vector3d<float> UpAxis;
};

static_assert(sizeof(SBillboard) == 32 && offsetof(SBillboard, Axis) == 8 &&
                  offsetof(SBillboard, UpAxis) == 20,
              "SBillboard layout");

} // namespace collada
} // namespace vitrel
