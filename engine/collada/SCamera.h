#pragma once

#include "engine/collada/RelPtr.h"
#include "engine/core/vector3d.h"

#include <cstddef>
#include <cstdint>

// Camera and light records of a loaded resource image, read in place.

namespace vitrel
{
namespace collada
{

/// A camera (28 bytes); its other cells belong to the camera node.
struct SCamera
{
    res::String Id;
    std::uint32_t m_cell4[6];
};

/// A light (24 bytes); its other cells belong to the light node.
struct SLight
{
    res::String Id;
    std::uint32_t m_cell4[2];
    /// The default value of light-colour channels.
    core::vector3d<float> Color;
};

static_assert(sizeof(SCamera) == 28, "SCamera layout");
static_assert(sizeof(SLight) == 24 && offsetof(SLight, Color) == 12, "SLight layout");

} // namespace collada
} // namespace vitrel
