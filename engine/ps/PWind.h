#pragma once

#include "engine/ps/PGravity.h"
#include "engine/ps/PSRandom15.h"

namespace vitrel
{
namespace ps
{

/// A wind node's parameters, read by its forces at every step.
struct SWindParameters
{
    /// The node's absolute transformation (kept current by the scene graph).
    const core::CMatrix4<float>* Transformation = nullptr;
    float Strength = 0;
    float Decay = 0;
    float Turbulence = 0;
    float Frequency = 0;
    /// Kept and saved; the force does not use it.
    float Scale = 0;
    /// 0: planar, along the node's local Z axis; other values: spherical, towards the node.
    std::int32_t Type = 0;
};

/// Wind: moves particles directly, p ← p + a × dt with a = direction × F × dt plus, with
/// turbulence, a non-negative noise of three 15-bit draws; velocity is left alone.
class PWind
{
public:
    explicit PWind(SWindParameters* parameters = nullptr) : Parameters(parameters) {}

    template <class It>
    void applyWind(It first, It last, float dt, PSRandom15& random) const
    {
        if (!Parameters || !Parameters->Transformation)
            return;
        const SWindParameters& w = *Parameters;
        const SForceField field(*w.Transformation, w.Type, w.Strength, w.Decay);
        const bool turbulent = w.Turbulence > 0;
        const float noise = w.Turbulence * w.Frequency * 3.0518509e-5f * dt;
        for (It it = first; it != last; ++it)
        {
            core::vector3d<float> a = field.at(it->Position) * dt;
            if (turbulent)
            {
                const float x = static_cast<float>(random.next());
                const float y = static_cast<float>(random.next());
                const float z = static_cast<float>(random.next());
                a += core::vector3d<float>(x, y, z) * noise;
            }
            it->Position += a * dt;
        }
    }

    SWindParameters* Parameters;
};

} // namespace ps
} // namespace vitrel
