#pragma once

#include "engine/ps/PDomain.h"

namespace vitrel
{
namespace ps
{

/// A box, possibly turned by its transform: p0 + t1 e1 + t2 e2 + t3 e3.
class PDBox : public PDomain
{
public:
    /// The box between two corners, ordered per component.
    PDBox(const core::vector3d<float>& a, const core::vector3d<float>& b);
    /// The box of extents dx, dy, dz centred on the origin.
    PDBox(float dx, float dy, float dz);

    bool within(const core::vector3d<float>& p) const override;
    core::vector3d<float> generate(PSRandom& random) const override;
    void transform(const core::CMatrix4<float>& m) override;
    float size() const override { return Measure; }
    int getType() const override { return EDT_BOX; }
    PDomain* copy() const override { return new PDBox(*this); }

    core::vector3d<float> P0;
    core::vector3d<float> P1;
    core::vector3d<float> Extent;
    float Measure = 0;
    core::vector3d<float> Dimensions;
    core::vector3d<float> E1;
    core::vector3d<float> E2;
    core::vector3d<float> E3;
};

} // namespace ps
} // namespace vitrel
