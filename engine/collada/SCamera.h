#pragma once

#include "engine/collada/RelPtr.h"
#include "engine/core/vector3d.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Camera and light records of a loaded resource image, read in place.

namespace vitrel
{
namespace collada
{

/// A camera (28 bytes).
struct SCamera
{
    res::String Id;
    /// 0 perspective, anything else orthographic.
    std::uint32_t Projection;
    /// Perspective: horizontal field of view in degrees; orthographic: horizontal magnification.
    float XFovOrXMag;
    float AspectRatio;
    float ZNear;
    float ZFar;
    /// '#' and the UID of the node to look at; empty: none.
    res::String Target;
};

/// A light (24 bytes); its other cells belong to the light node.
struct SLight
{
    res::String Id;
    std::uint32_t m_cell4[2];
    /// The default value of light-colour channels.
    core::vector3d<float> Color;

    // The light node reads the same cells as its colour bytes (red, green, blue, alpha), the
    // intensity and the attenuation/cone parameters.
    const std::uint8_t* colorBytes() const { return reinterpret_cast<const std::uint8_t*>(this) + 12; }
    float intensity() const
    {
        float value;
        std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(this) + 16, sizeof value);
        return value;
    }
    /// Constant, linear, quadratic attenuation; cone angle and falloff (spot). Null when absent.
    const float* params() const
    {
        return reinterpret_cast<const res::RelPtr<float>*>(reinterpret_cast<const std::uint8_t*>(this) + 20)
            ->get();
    }
    std::uint32_t type() const { return m_cell4[1]; }
};

static_assert(sizeof(SCamera) == 28 && offsetof(SCamera, ZFar) == 20 && offsetof(SCamera, Target) == 24,
              "SCamera layout");
static_assert(sizeof(SLight) == 24 && offsetof(SLight, Color) == 12, "SLight layout");

} // namespace collada
} // namespace vitrel
