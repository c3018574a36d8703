/*
 * Gives particles their start velocity and then moves them step by step. At birth, initPMotion
 * writes a velocity into each particle and, when a direction is authored, an emission direction
 * and a jitter strength; applyPMotion reads velocity and jitter back, so a particle has to pass
 * through the first before the second. Velocity is not altered after birth here: scale and jitter
 * act on the position alone. Both passes draw from the context's generator, so the number and
 * order of draws shape the results.
 */
#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PAnimationRef.h"
#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

/// Motion of the newer particle kind: a start velocity along a direction ± its variation turned
/// by the emitter (or a random direction when none is authored), a speed scale constant or over
/// life, and a random jitter.
template <class P>
class VNPSMotionModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    VNPSMotionModel()
    {
        this->registerPParameter(Direction, "Direction");
        this->registerPParameter(DirectionVariation, "DirectionVariation");
        this->registerPParameter(SpeedScale, "SpeedScale");
        this->registerPParameter(MotionRandom, "MotionRandom");
        this->registerPParameter(MotionRandomVariation, "MotionRandomVariation");
        this->registerPParameter(MotionRandomScale, "MotionRandomScale");
        this->registerPParameter(SpeedScaleOverLife, "SpeedScaleOverLife");
        this->registerPParameter(MotionRandomScaleOverLife, "MotionRandomScaleOverLife");
        this->registerPParameter(Speed, "Speed");
        this->registerPParameter(SpeedVariation, "SpeedVariation");
        this->registerPParameter(SpeedScaleTrack, "SpeedScaleTrack");
        this->registerPParameter(MotionRandomScaleTrack, "MotionRandomScaleTrack");
    }

    void initPMotionModel() override {}

    void initPMotion(iterator first, iterator last) override
    {
        const core::CMatrix4<float>& w = this->getWorldMatrixOrIdentity();
        PSRandom& g = this->getPRand();
        // Drawn once per call, so particles born together share one strength. With MotionRandom 2,
        // variation 0.4 and a draw of 0.75 it is 2 + 0.25 * 2 * 0.4 = 2.2.
        const float jitter = MotionRandom + (g.Randf() - 0.5f) * 2.0f * MotionRandomVariation;
        // A zero direction with some variation still counts as authored; all six components have
        // to be exactly 0 for the random branch.
        const bool authored =
            !(Direction.X == 0 && Direction.Y == 0 && Direction.Z == 0 && DirectionVariation.X == 0 &&
              DirectionVariation.Y == 0 && DirectionVariation.Z == 0);
        for (iterator p = first; p != last; ++p)
        {
            // Without variation no number is drawn, so turning it on shifts the random numbers
            // taken after it.
            float sv = 0;
            if (SpeedVariation != 0)
                sv = (g.Randf() - 0.5f) * 2.0f * SpeedVariation;
            const float speed = Speed + sv;
            if (!authored)
            {
                core::vector3d<float> d;
                d.X = g.Randf();
                d.Y = g.Randf();
                d.Z = g.Randf();
                d -= vHalf;
                d.normalize();
                p->Velocity = d * speed;
                // EmissionDirection and MotionJitter are skipped here and keep what the particle
                // came with, a jitter of 0 for a fresh VNPSParticle.
                continue;
            }
            core::vector3d<float> d;
            d.X = Direction.X + (2.0f * g.Randf() - 1.0f) * DirectionVariation.X;
            d.Y = Direction.Y + (2.0f * g.Randf() - 1.0f) * DirectionVariation.Y;
            d.Z = Direction.Z + (2.0f * g.Randf() - 1.0f) * DirectionVariation.Z;
            // Elements 12 to 14 are not read, so the emitter's position does not enter the
            // direction. Normalizing afterwards takes out the length of Direction and the matrix's
            // scale, which would otherwise change the speed.
            core::vector3d<float> turned(d.dotProduct(core::vector3d<float>(w[0], w[4], w[8])),
                                         d.dotProduct(core::vector3d<float>(w[1], w[5], w[9])),
                                         d.dotProduct(core::vector3d<float>(w[2], w[6], w[10])));
            turned.normalize();
            p->EmissionDirection = turned;
            p->Velocity = turned * speed;
            p->MotionJitter = jitter;
        }
    }

    void applyPMotion(iterator first, iterator last) override
    {
        PSRandom& g = this->getPRand();
        const float dt = this->TimeStep;
        const bool speedTrack = SpeedScaleOverLife > 0 && SpeedScaleTrack;
        const bool jitterTrack = MotionRandomScaleOverLife > 0 && MotionRandomScaleTrack;
        for (iterator p = first; p != last; ++p)
        {
            const float t = speedTrack || jitterTrack ? p->Age / p->Life : 0.0f;
            // The scale multiplies the step and not the stored velocity, so it does not build up:
            // velocity 4, scale 0.5 and dt 0.1 move the particle by 0.2.
            const float k =
                (speedTrack ? SpeedScaleTrack.sampleScale(this->AnimationData, t) : SpeedScale) * dt;
            p->Position += p->Velocity * k;
            const float m =
                jitterTrack ? MotionRandomScaleTrack.sampleScale(this->AnimationData, t) : MotionRandomScale;
            core::vector3d<float> r;
            // These three draws are taken even at jitter 0, so the count per particle does not
            // depend on the settings.
            r.X = g.Randf();
            r.Y = g.Randf();
            r.Z = g.Randf();
            p->Position += (r - vHalf) * (p->MotionJitter * m * dt);
        }
    }

    core::vector3d<float> Direction;
    core::vector3d<float> DirectionVariation;
    /// The constant speed scale.
    float SpeedScale;
    float MotionRandom;
    float MotionRandomVariation;
    /// The constant jitter scale.
    float MotionRandomScale;
    // Above 0 selects the track, provided one is bound; otherwise SpeedScale applies.
    std::int32_t SpeedScaleOverLife;
    std::int32_t MotionRandomScaleOverLife;
    float Speed;
    float SpeedVariation;
    /// The speed scale over life, bound by the owner.
    PAnimationRef SpeedScaleTrack;
    /// The jitter scale over life, bound by the owner.
    PAnimationRef MotionRandomScaleTrack;
};

} // namespace ps
} // namespace vitrel
