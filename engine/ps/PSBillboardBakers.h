#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "engine/ps/IParticleContext.h"
#include "engine/ps/VNPSParticle.h"
#include "engine/video/SColor.h"

#include <cmath>
#include <type_traits>

namespace vitrel
{
namespace ps
{

/// `v` turned by `angle` radians about the unit axis `axis` (right-handed), through the unit
/// quaternion (axis × sin(angle/2), cos(angle/2)).
inline core::vector3d<float> rotateAboutAxis(const core::vector3d<float>& v,
                                             const core::vector3d<float>& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    const float w = std::cos(angle * 0.5f);
    const core::vector3d<float> q = axis * s;
    const core::vector3d<float> t = q.crossProduct(v) * 2.0f;
    return v + t * w + q.crossProduct(t);
}

/// The colour of the vertex being written: the particle's own.
template <class P>
struct PSBillboardColorBaker
{
    static inline video::SColor Color{0xFFFFFFFFu};

    static void getPerParticleColor(const IParticleContext<P>*, const P& p) { Color = p.Color; }
};

/// The normal of every billboard vertex: toward the camera.
template <class P>
struct PSBillboardNormalBaker
{
    static inline core::vector3d<float> Normal{0, 1, 0};
};

/// The four texture coordinates of a quad: the whole texture, or the newer kind's sub-rectangle.
template <class P>
struct PSBillboardTexCoordsBaker
{
    static inline core::vector2d<float> TexCoords[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

    static void getPerParticleTexCoords(const IParticleContext<P>*, const P& p)
    {
        if constexpr (std::is_same<P, VNPSParticle>::value)
        {
            const float* r = p.TextureRect;
            TexCoords[0] = core::vector2d<float>(r[0], r[1]);
            TexCoords[1] = core::vector2d<float>(r[0], r[3]);
            TexCoords[2] = core::vector2d<float>(r[2], r[3]);
            TexCoords[3] = core::vector2d<float>(r[2], r[1]);
        }
    }
};

/// The corners of a camera-facing quad: batch axes from the camera and the locks, then per
/// particle motion alignment and spin.
template <class P>
struct PSBillboardPositionBaker
{
    /// [0] camera up, [1] toward the camera, [2] right half-axis A, [3] up half-axis B,
    /// [4] … [7] corner offsets, [8] the vertex being written.
    static inline core::vector3d<float> Position[9];
    /// Offset added to every vertex of the particle (the newer kind's spin pivot).
    static inline core::vector3d<float> Pivot;

    static core::vector3d<float> halfUnit(core::vector3d<float> v)
    {
        v.normalize();
        return v * 0.5f;
    }

    /// The batch defaults from view matrix `v` and the context's axes.
    static void prepareBatch(const IParticleContext<P>* context, const core::CMatrix4<float>& v)
    {
        const core::vector3d<float> up(v[1], v[5], v[9]);
        const core::vector3d<float> toward(-v[2], -v[6], -v[10]);
        PSBillboardNormalBaker<P>::Normal = toward;
        Position[0] = up;
        Position[1] = toward;
        core::vector3d<float> a = context->Axis[0];
        core::vector3d<float> b = context->Axis[1];
        if (context->EmitterFrameAxes)
        {
            if (const core::CMatrix4<float>* m = context->getWorldMatrixPtr())
            {
                a = turn(*m, a);
                b = turn(*m, b);
            }
        }
        if (!(context->AxisLocked[0] && context->AxisLocked[1]))
        {
            a = halfUnit(up.crossProduct(toward));
            b = halfUnit(up);
            const core::vector3d<float> w = b.crossProduct(a);
            if (context->AxisLocked[0])
            {
                a = halfUnit(context->Axis[0]);
                b = halfUnit(a.crossProduct(w));
            }
            if (context->AxisLocked[1])
            {
                b = halfUnit(context->Axis[1]);
                a = halfUnit(w.crossProduct(b));
            }
        }
        Position[2] = a;
        Position[3] = b;
    }

    static void getPerParticlePosition(const IParticleContext<P>* context, const P& p)
    {
        core::vector3d<float> a = Position[2];
        core::vector3d<float> b = Position[3];
        if (context->AlignToMotion)
        {
            b = halfUnit(p.Velocity);
            core::vector3d<float> c = b.crossProduct(Position[1]);
            c.normalize();
            a = c * 0.5f;
        }
        if constexpr (std::is_same<P, VNPSParticle>::value)
            Pivot = (a * p.PivotOffset.X + b * p.PivotOffset.Y) * 2.0f;
        if (p.Angle != 0)
        {
            core::vector3d<float> m = a.crossProduct(b);
            m.normalize();
            if (p.SpinAxis.X > 0)
                m = -m;
            a = rotateAboutAxis(a, m, p.Angle);
            b = rotateAboutAxis(b, m, p.Angle);
            if constexpr (std::is_same<P, VNPSParticle>::value)
                Pivot = rotateAboutAxis(Pivot, m, p.Angle);
        }
        Position[4] = b - a;
        Position[5] = -a - b;
        Position[6] = a - b;
        Position[7] = a + b;
    }

private:
    static core::vector3d<float> turn(const core::CMatrix4<float>& m, const core::vector3d<float>& v)
    {
        return core::vector3d<float>(v.X * m[0] + v.Y * m[4] + v.Z * m[8],
                                     v.X * m[1] + v.Y * m[5] + v.Z * m[9],
                                     v.X * m[2] + v.Y * m[6] + v.Z * m[10]);
    }
};

} // namespace ps
} // namespace vitrel
