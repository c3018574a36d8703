#pragma once

#include "engine/ps/PDomain.h"

namespace vitrel
{
namespace ps
{

/// A single point; takes no draws.
class PDPoint : public PDomain
{
public:
    explicit PDPoint(const core::vector3d<float>& p) : Point(p) {}

    bool within(const core::vector3d<float>& p) const override { return p == Point; }
    core::vector3d<float> generate(PSRandom&) const override { return Point; }
    /// Adds the matrix's translation to the point.
    void transform(const core::CMatrix4<float>& m) override
    {
        Point += core::vector3d<float>(m[12], m[13], m[14]);
    }
    float size() const override { return 0; }
    int getType() const override { return EDT_POINT; }
    PDomain* copy() const override { return new PDPoint(*this); }

    core::vector3d<float> Point;
};

} // namespace ps
} // namespace vitrel
