#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"
#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

/// A deflector node's parameters, read by its forces at every step.
struct SDeflectorParameters
{
    /// The node's absolute transformation (kept current by the scene graph).
    const core::CMatrix4<float>* Transformation = nullptr;
    float Bounce = 0;
    float Variation = 0;
    float Chaos = 0;
    float Friction = 0;
    float InheritVelocity = 0;
    float Width = 0;
    float Length = 0;
};

/// A bounded plane through the node's position, facing its local Z axis, of width × length along
/// its local X and Y axes. Particles crossing it during a step bounce off and are set 0.3 units in
/// front of it. Remembers the node's transformation of the previous step to hand its motion on.
class PDeflector
{
public:
    explicit PDeflector(SDeflectorParameters* parameters = nullptr) : Parameters(parameters)
    {
        Last.makeIdentity();
        if (parameters && parameters->Transformation)
            Last = *parameters->Transformation;
    }

    /// The factor kept of the tangential velocity on impact: 1 − friction when the normal speed
    /// dominates, (1 − friction) to the power of the remaining time when the particle grazes, and
    /// a linear blend of the two between. With a friction above 1 the power counts as 0.
    static float GetFrictionCoefficient(float friction, float normalSpeed, float tangentialSpeed,
                                        float remainingTime)
    {
        if (friction == 0)
            return 1;
        if (friction == 1)
            return 0;
        const float keep = 1 - friction;
        if (tangentialSpeed * 0.07f <= normalSpeed)
            return keep;
        // A friction above 1 leaves a negative base, whose power has no real value (it made the
        // velocity NaN): the grazing part then keeps nothing, as at friction 1.
        const float overTime = keep > 0 ? std::exp(std::log(keep) * remainingTime) : 0.0f;
        if (normalSpeed < tangentialSpeed * 0.035f)
            return overTime;
        const float w = (normalSpeed / tangentialSpeed) * 28.571428f - 1;
        return w * keep + (1 - w) * overTime;
    }

    template <class It>
    void applyDeflector(It first, It last, float dt, PSRandom& random)
    {
        if (!Parameters || !Parameters->Transformation)
            return;
        const SDeflectorParameters& d = *Parameters;
        const core::CMatrix4<float>& m = *d.Transformation;
        using vec3 = core::vector3d<float>;
        vec3 z(m[8], m[9], m[10]);
        const float z2 = z.dotProduct(z);
        if (z2 != 0)
            z /= static_cast<float>(std::sqrt(static_cast<double>(z2)));
        const vec3 t(m[12], m[13], m[14]);
        const vec3 x(m[0], m[1], m[2]);
        const vec3 y(m[4], m[5], m[6]);
        const float halfLength =
            static_cast<float>(0.5 * d.Length * std::sqrt(static_cast<double>(y.dotProduct(y))));
        const float halfWidth =
            static_cast<float>(0.5 * d.Width * std::sqrt(static_cast<double>(x.dotProduct(x))));
        const vec3 lastT(Last[12], Last[13], Last[14]);
        const vec3 lastX(Last[0], Last[1], Last[2]);
        const vec3 lastY(Last[4], Last[5], Last[6]);
        const float spread = d.Variation * d.Bounce;
        const float chaosDegrees = d.Chaos * 180.0f;
        for (It it = first; it != last; ++it)
        {
            vec3& p = it->Position;
            vec3& v = it->Velocity;
            const float along = z.dotProduct(v) * dt;
            if (along == 0)
                continue;
            const float when = z.dotProduct(t - p) / along;
            if (!(when > 0 && when <= 1))
                continue;
            const vec3 h = (p - t) + v * (when * dt);
            const float hy = h.dotProduct(y);
            const float hx = h.dotProduct(x);
            const float ry = hy / halfLength;
            const float rx = hx / halfWidth;
            if (!(ry >= -1 && ry <= 1 && rx >= -1 && rx <= 1))
                continue;
            const float r = spread == 0 ? 0.0f : (random.Randf() - 0.5f) * spread;
            const float n = z.dotProduct(v);
            const vec3 u = v - z * n;
            const float s = (d.Bounce + r) * -n;
            const float f = GetFrictionCoefficient(d.Friction, s, u.getLength(), (1 - when) * dt);
            vec3 out = u * f + z * s;
            if (d.Chaos > 0)
            {
                out.rotateXYBy((random.Randf() - 0.5f) * chaosDegrees);
                out.rotateYZBy((random.Randf() - 0.5f) * chaosDegrees);
                out.rotateXZBy((random.Randf() - 0.5f) * chaosDegrees);
                const float back = z.dotProduct(out);
                if (back < 0)
                    out -= z * (2 * back);
            }
            const vec3 w = h + t;
            if (d.InheritVelocity > 0)
                out += (w - (lastT + lastY * hy + lastX * hx)) * d.InheritVelocity;
            p = w + z * 0.3f;
            v = out;
        }
        Last = m;
    }

    SDeflectorParameters* Parameters;
    /// The node's transformation as this force saw it at its last step (or at binding).
    core::CMatrix4<float> Last;
};

} // namespace ps
} // namespace vitrel
