#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

/// Turns `d` three times by angles (r − 0.5) × `variation` × 180 degrees: about Z, then X, then Y.
inline void turnByVariation(PSRandom& g, core::vector3d<float>& d, float variation)
{
    const float toRadians = 180.0f * core::DEGTORAD;
    float a = (g.Randf() - 0.5f) * variation * toRadians;
    float c = std::cos(a), s = std::sin(a);
    d = core::vector3d<float>(d.X * c - d.Y * s, d.X * s + d.Y * c, d.Z);
    a = (g.Randf() - 0.5f) * variation * toRadians;
    c = std::cos(a);
    s = std::sin(a);
    d = core::vector3d<float>(d.X, d.Y * c - d.Z * s, d.Y * s + d.Z * c);
    a = (g.Randf() - 0.5f) * variation * toRadians;
    c = std::cos(a);
    s = std::sin(a);
    d = core::vector3d<float>(d.X * c - d.Z * s, d.Y, d.X * s + d.Z * c);
}

/// Motion of the older particle kind: a start velocity along "Direction" turned by a random
/// variation and the emitter, or a random direction when none is authored; straight flight after.
template <class P>
class PMotionModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PMotionModel()
    {
        this->registerPParameter(Direction, "Direction");
        this->registerPParameter(DirectionVariation, "DirectionVariation");
        this->registerPParameter(Speed, "Speed");
        this->registerPParameter(SpeedVariation, "SpeedVariation");
    }

    void initPMotionModel() override {}

    void initPMotion(iterator first, iterator last) override
    {
        const core::CMatrix4<float>& w = this->getWorldMatrixOrIdentity();
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            float j = 0;
            if (Speed * SpeedVariation != 0)
                j = (g.Randf() - 0.5f) * Speed * SpeedVariation;
            core::vector3d<float> d;
            if (Direction.X == 0 && Direction.Y == 0 && Direction.Z == 0)
            {
                d.X = g.Randf() - 0.5f;
                d.Y = g.Randf() - 0.5f;
                d.Z = g.Randf() - 0.5f;
                d.normalize();
            }
            else
            {
                d = Direction;
                if (DirectionVariation > 0)
                    turnByVariation(g, d, DirectionVariation);
                d = core::vector3d<float>(d.X * w[0] + d.Y * w[4] + d.Z * w[8],
                                          d.X * w[1] + d.Y * w[5] + d.Z * w[9],
                                          d.X * w[2] + d.Y * w[6] + d.Z * w[10]);
                d.normalize();
            }
            p->Velocity = d * (Speed + j);
        }
    }

    void applyPMotion(iterator first, iterator last) override
    {
        const float dt = this->TimeStep;
        for (iterator p = first; p != last; ++p)
            p->Position += p->Velocity * dt;
    }

    core::vector3d<float> Direction;
    /// A fraction of 180 degrees.
    float DirectionVariation;
    float Speed;
    /// A fraction of "Speed".
    float SpeedVariation;
};

} // namespace ps
} // namespace vitrel
