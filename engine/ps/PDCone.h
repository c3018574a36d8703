#pragma once

#include "engine/ps/PDomain.h"

namespace vitrel
{
namespace ps
{

/// A cone from its apex to a base disc; three draws per point.
class PDCone : public PDomain
{
public:
    PDCone(const core::vector3d<float>& apex, const core::vector3d<float>& baseCentre, float a, float b);

    bool within(const core::vector3d<float>& p) const override;
    core::vector3d<float> generate(PSRandom& random) const override;
    /// A cone is not moved by the emitter's matrix.
    void transform(const core::CMatrix4<float>&) override {}
    float size() const override { return Measure; }
    int getType() const override { return EDT_CONE; }
    PDomain* copy() const override { return new PDCone(*this); }

    core::vector3d<float> P0;
    core::vector3d<float> Axis;
    core::vector3d<float> U;
    core::vector3d<float> V;
    float RadiusOut = 0;
    float RadiusIn = 0;
    float RadiusDif = 0;
    float AxisLenInvSqr = 0;
    float Measure = 0;
};

} // namespace ps
} // namespace vitrel
