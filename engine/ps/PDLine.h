#pragma once

#include "engine/ps/PDomain.h"

namespace vitrel
{
namespace ps
{

/// The segment from p0 to p1; one draw per point.
class PDLine : public PDomain
{
public:
    PDLine(const core::vector3d<float>& p0, const core::vector3d<float>& p1);

    bool within(const core::vector3d<float>& p) const override;
    core::vector3d<float> generate(PSRandom& random) const override;
    void transform(const core::CMatrix4<float>& m) override;
    float size() const override { return Length; }
    int getType() const override { return EDT_LINE; }
    PDomain* copy() const override { return new PDLine(*this); }

    core::vector3d<float> P0;
    core::vector3d<float> Direction;
    core::vector3d<float> Unit;
    float Length = 0;
};

} // namespace ps
} // namespace vitrel
