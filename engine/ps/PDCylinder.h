#pragma once

#include "engine/ps/PDomain.h"

namespace vitrel
{
namespace ps
{

/// A solid or hollow cylinder: p0 + t1 axis + ρ (cos θ u + sin θ v), radius linear in its draw.
class PDCylinder : public PDomain
{
public:
    /// Standing on the Y axis, centred on the origin, height `h`, radius `radius`, solid.
    PDCylinder(float h, float radius);
    /// From base centre `p0` to end centre `p1`, radii the larger and smaller of `a` and `b`.
    PDCylinder(const core::vector3d<float>& p0, const core::vector3d<float>& p1, float a, float b);

    bool within(const core::vector3d<float>& p) const override;
    core::vector3d<float> generate(PSRandom& random) const override;
    /// Rebuilds the canonical cylinder of the stored height, then maps it by `m`.
    void transform(const core::CMatrix4<float>& m) override;
    float size() const override { return Measure; }
    int getType() const override { return EDT_CYLINDER; }
    PDomain* copy() const override { return new PDCylinder(*this); }

    core::vector3d<float> P0;
    core::vector3d<float> Axis;
    core::vector3d<float> U;
    core::vector3d<float> V;
    float RadiusOut = 0;
    float RadiusIn = 0;
    float RadiusOutSqr = 0;
    float RadiusInSqr = 0;
    float RadiusDif = 0;
    float AxisLenInvSqr = 0;
    float Measure = 0;
    float Height = 0;
    bool ThinShell = false;

private:
    void setCanonical();
};

} // namespace ps
} // namespace vitrel
