#pragma once

#include "engine/ps/PDomain.h"

namespace vitrel
{
namespace ps
{

/// A ball or shell between an inner and an outer radius. Points come from a direction drawn in
/// the unit cube and a radius linear in one draw (they crowd toward the centre); a thin shell
/// (equal radii) takes no radius draw.
class PDSphere : public PDomain
{
public:
    /// Outer radius the larger of `a` and `b`, inner the smaller.
    PDSphere(const core::vector3d<float>& centre, float a, float b);

    bool within(const core::vector3d<float>& p) const override;
    core::vector3d<float> generate(PSRandom& random) const override;
    /// Moves the centre to the matrix's translation; the radii are not scaled.
    void transform(const core::CMatrix4<float>& m) override;
    float size() const override { return Measure; }
    int getType() const override { return EDT_SPHERE; }
    PDomain* copy() const override { return new PDSphere(*this); }

    core::vector3d<float> Centre;
    float RadiusOut = 0;
    float RadiusIn = 0;
    float RadiusOutSqr = 0;
    float RadiusInSqr = 0;
    float RadiusDif = 0;
    float Measure = 0;
    bool ThinShell = false;
};

} // namespace ps
} // namespace vitrel
