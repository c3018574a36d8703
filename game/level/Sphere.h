#pragma once

#include "engine/core/vector3d.h"

/// A sphere: a hit volume or contact probe of an actor.
struct Sphere
{
    Sphere() = default;
    Sphere(const vitrel::core::vector3d<float>& centre, float radius) : m_center(centre), m_radius(radius) {}

    vitrel::core::vector3d<float> m_center;
    float m_radius = 0.0f;
};
