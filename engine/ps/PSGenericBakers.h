#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"
#include "engine/ps/IParticleContext.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

/// Writes no shader parameters.
struct PSNullShaderParametersBaker
{
};

/// Leaves the template's colours.
template <class P>
struct PSNullColorBaker
{
};

/// Leaves the template's normals.
template <class P>
struct PSGenericNormalBaker
{
};

/// Leaves the template's texture coordinates.
template <class P>
struct PSGenericTexCoordsBaker
{
};

/// Turns a template mesh copy per particle: by the emitter's 3×3 part, the particle's spin and
/// the rotation of +Z onto its direction of motion, then moves it to the particle.
template <class P>
struct PSGenericPositionBaker
{
    static inline core::vector3d<float> Position;
    static inline core::CMatrix4<float> SpinMat;
    static inline core::CMatrix4<float> RotMat;
    static inline const core::CMatrix4<float>* SceneNodeWorldMat = nullptr;

    /// The rotation matrix of the unit quaternion (x, y, z, w), elements as the bakers use them.
    static void setFromQuaternion(core::CMatrix4<float>& m, float x, float y, float z, float w)
    {
        m.makeIdentity();
        m[0] = 1 - 2 * (y * y + z * z);
        m[1] = 2 * (x * y + z * w);
        m[2] = 2 * (x * z - y * w);
        m[4] = 2 * (x * y - z * w);
        m[5] = 1 - 2 * (x * x + z * z);
        m[6] = 2 * (y * z + x * w);
        m[8] = 2 * (x * z + y * w);
        m[9] = 2 * (y * z - x * w);
        m[10] = 1 - 2 * (x * x + y * y);
    }

    static core::vector3d<float> turn(const core::CMatrix4<float>& m, const core::vector3d<float>& p)
    {
        return core::vector3d<float>(p.X * m[0] + p.Y * m[4] + p.Z * m[8],
                                     p.X * m[1] + p.Y * m[5] + p.Z * m[9],
                                     p.X * m[2] + p.Y * m[6] + p.Z * m[10]);
    }

    /// `RotMat` and `SpinMat` of particle `p`: +Z onto its motion; its spin (identity when its
    /// angle is not positive).
    static void getPerParticleRotation(const P& p)
    {
        core::vector3d<float> axis(-p.Velocity.Y, p.Velocity.X, 0);
        axis.normalize();
        core::vector3d<float> dir = p.Velocity;
        dir.normalize();
        float z = dir.Z;
        z = z > 1 ? 1 : (z < -1 ? -1 : z);
        const float angle = std::acos(z);
        const float s = std::sin(angle / 2);
        setFromQuaternion(RotMat, axis.X * s, axis.Y * s, axis.Z * s, std::cos(angle / 2));
        if (p.Angle > 0)
        {
            core::vector3d<float> spin = p.SpinAxis;
            if (spin.X > 0)
                spin = -spin;
            const float ss = std::sin(p.Angle / 2);
            setFromQuaternion(SpinMat, spin.X * ss, spin.Y * ss, spin.Z * ss, std::cos(p.Angle / 2));
        }
        else
        {
            SpinMat.makeIdentity();
        }
    }

    /// Template position `t` of particle `p`'s copy.
    static core::vector3d<float> getPerVertexPosition(const P& p, const core::vector3d<float>& t)
    {
        core::vector3d<float> v = t;
        if (SceneNodeWorldMat)
        {
            const core::CMatrix4<float>& m = *SceneNodeWorldMat;
            v = core::vector3d<float>(t.X * m[0] + t.Y * m[4] + t.Z * m[8] + m[12],
                                      t.X * m[1] + t.Y * m[5] + t.Z * m[9] + m[13],
                                      t.X * m[2] + t.Y * m[6] + t.Z * m[10] + m[14]) -
                core::vector3d<float>(m[12], m[13], m[14]);
        }
        v = turn(RotMat, turn(SpinMat, v));
        return v + p.Position;
    }
};

} // namespace ps
} // namespace vitrel
