#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"

#include <cmath>
#include <cstdint>

namespace vitrel
{
namespace ps
{

/// A gravity node's parameters, read by its forces at every step.
struct SGravityParameters
{
    /// The node's absolute transformation (kept current by the scene graph).
    const core::CMatrix4<float>* Transformation = nullptr;
    float Strength = 0;
    float Decay = 0;
    /// 0: planar, along the node's local Z axis; other values: spherical, towards the node.
    std::int32_t Type = 0;
};

/// Where a gravity or wind force pulls, from the node's transformation: towards its position
/// (spherical) or along its local Z axis (planar). Computed once per step.
struct SForceField
{
    SForceField(const core::CMatrix4<float>& m, std::int32_t type, float strength, float decay)
        : T(m[12], m[13], m[14]), Z(m[8], m[9], m[10]), Pull(1000.0f * strength), Decay(decay),
          Spherical(type != 0)
    {
        const float length2 = Z.dotProduct(Z);
        if (length2 != 0)
            Z /= static_cast<float>(std::sqrt(static_cast<double>(length2)));
    }

    /// The direction times the pull at `p`: a unit direction (the zero vector at the force's own
    /// position) times 1000 × strength, fading as exp(−decay × distance) when decay > 0.
    core::vector3d<float> at(const core::vector3d<float>& p) const
    {
        core::vector3d<float> direction;
        float r;
        if (Spherical)
        {
            direction = T - p;
            r = static_cast<float>(std::sqrt(static_cast<double>(direction.dotProduct(direction))));
            if (r != 0)
                direction /= r;
        }
        else
        {
            direction = Z;
            r = std::fabs(Z.dotProduct(p - T));
        }
        const float f = Decay > 0 ? Pull * std::exp(-Decay * r) : Pull;
        return direction * f;
    }

    core::vector3d<float> T;
    core::vector3d<float> Z;
    float Pull;
    float Decay;
    bool Spherical;
};

/// Gravity: accelerates particles, v ← v + direction × F × dt.
class PGravity
{
public:
    explicit PGravity(SGravityParameters* parameters = nullptr) : Parameters(parameters) {}

    template <class It>
    void applyGravity(It first, It last, float dt) const
    {
        if (!Parameters || !Parameters->Transformation)
            return;
        const SForceField field(*Parameters->Transformation, Parameters->Type, Parameters->Strength,
                                Parameters->Decay);
        for (It it = first; it != last; ++it)
            it->Velocity += field.at(it->Position) * dt;
    }

    SGravityParameters* Parameters;
};

} // namespace ps
} // namespace vitrel
