#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"

namespace vitrel
{
namespace ps
{

class PSRandom;

/// A region of space that yields random points in itself: the emission position of new particles.
/// Every draw comes from the particle system's generator, in the order each kind states.
class PDomain
{
public:
    enum E_DOMAIN_TYPE
    {
        EDT_BOX = 0,
        EDT_SPHERE,
        EDT_CYLINDER,
        EDT_POINT,
        EDT_LINE,
        EDT_CONE,
        EDT_BLOB
    };

    virtual bool within(const core::vector3d<float>& p) const = 0;
    virtual core::vector3d<float> generate(PSRandom& random) const = 0;
    /// Places the domain by a world matrix, starting again from its own untransformed shape.
    virtual void transform(const core::CMatrix4<float>& m) = 0;
    virtual float size() const = 0;
    virtual int getType() const = 0;
    /// A new heap object equal to this one; the caller owns it.
    virtual PDomain* copy() const = 0;
    virtual ~PDomain() = default;
};

/// Point `p` through all of `m` (rows of four, translation in 12 … 14).
inline core::vector3d<float> transformPoint(const core::CMatrix4<float>& m, const core::vector3d<float>& p)
{
    return core::vector3d<float>(p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12],
                                 p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13],
                                 p.X * m[2] + p.Y * m[6] + p.Z * m[10] + m[14]);
}

/// Direction `v` through the 3×3 part of `m`.
inline core::vector3d<float> transformDirection(const core::CMatrix4<float>& m,
                                                const core::vector3d<float>& v)
{
    return core::vector3d<float>(v.X * m[0] + v.Y * m[4] + v.Z * m[8], v.X * m[1] + v.Y * m[5] + v.Z * m[9],
                                 v.X * m[2] + v.Y * m[6] + v.Z * m[10]);
}

/// The frame across `axis`: 1 / |axis|² (0 for a zero axis) and the unit vectors `u` and `v`
/// perpendicular to it (u from the Y axis when the axis is nearly X, else from the X axis).
void makeAxisFrame(const core::vector3d<float>& axis, float& axisLenInvSqr, core::vector3d<float>& u,
                   core::vector3d<float>& v);

} // namespace ps
} // namespace vitrel
