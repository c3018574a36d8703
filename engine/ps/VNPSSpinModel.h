/*
 * Turns particles on their sprites' plane and sets the pivot and axis they turn about. Birth
 * stores an unscaled rate, a start angle and an offset to the direction of motion; each step then
 * either adds the scaled rate to the angle or, when kept aligned, rebuilds the angle from the
 * current screen direction plus that offset. Both passes read Velocity, Size and BaseSize, so
 * motion and size must have been set on the particles beforehand.
 */
#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PAnimationRef.h"
#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

/// Spin of the newer particle kind: a rate ± variation scaled by a constant or over life, a start
/// angle (random, fixed, or aligned to the screen direction of motion), a pivot and a spin axis.
/// Screen directions come from "ViewRotMatrix", written by the owner before every step.
template <class P>
class VNPSSpinModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    VNPSSpinModel()
    {
        // Until the owner writes a view, screen directions are measured against world X and Y.
        ViewRotMatrix.makeIdentity();
        this->registerPParameter(SpinTime, "SpinTime");
        this->registerPParameter(SpinVariation, "SpinVariation");
        this->registerPParameter(SpinPhase, "SpinPhase");
        this->registerPParameter(SpinPhaseVariation, "SpinPhaseVariation");
        this->registerPParameter(SpinAxis, "SpinAxis");
        this->registerPParameter(SpinAxisVariation, "SpinAxisVariation");
        this->registerPParameter(SpinAxisType, "SpinAxisType");
        this->registerPParameter(StartAngleType, "StartAngleType");
        this->registerPParameter(SpinKeepAlignedToMotion, "SpinKeepAlignedToMotion");
        this->registerPParameter(ViewRotMatrix, "ViewRotMatrix");
        this->registerPParameter(SpinPivotPoint, "SpinPivotPoint");
        this->registerPParameter(SpinScale, "SpinScale");
        this->registerPParameter(SpinScaleOverLife, "SpinScaleOverLife");
        this->registerPParameter(SpinScaleTrack, "SpinScaleTrack");
    }

    /// The angle on screen of `w` under the view rotation `v`: 0 straight up, positive to the left.
    static float screenAngle(const core::CMatrix4<float>& v, const core::vector3d<float>& w)
    {
        const float x = w.dotProduct(core::vector3d<float>(v[0], v[4], v[8]));
        const float y = w.dotProduct(core::vector3d<float>(v[1], v[5], v[9]));
        core::vector3d<float> n(x, y, 0);
        // A vector pointing straight along the view axis has no direction on screen; it gets a
        // fixed quarter turn, since there is no length to normalize.
        if (n.getLengthSQ() == 0)
            return 1.5707964f;
        n.normalize();
        // acos gives only 0 to pi, so the sign of x tells the sides apart: a vector to the right
        // (1, 0) yields -1.57, one to the left (-1, 0) yields +1.57.
        const float theta = std::acos(n.Y);
        return x > 0 ? -theta : theta;
    }

    void initPSpinModel() override {}

    void initPSpin(iterator first, iterator last) override
    {
        const core::CMatrix4<float> view = viewRotation();
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            float r = 0;
            if (SpinVariation != 0)
                r = (g.Randf() - 0.5f) * 2.0f * SpinVariation;
            // SpinRate stays unscaled so that later steps can apply a fresh scale to it. SpinTime
            // 90, variation 30 and a draw of 0.75 give 90 + 0.25 * 2 * 30 = 105 degrees per
            // second.
            p->SpinRate = SpinTime + r;
            p->SpinSpeed = p->SpinRate * SpinScale;
            p->PivotOffset = SpinPivotPoint * pivotRatio(*p);
            float ph = 0;
            if (SpinPhaseVariation != 0)
                ph = (g.Randf() - 0.5f) * 2.0f * SpinPhaseVariation;
            const float phase = (SpinPhase + ph) * core::DEGTORAD_SPIN;
            // Values other than 0, 1 and 2 leave the angle the particle came with.
            switch (StartAngleType)
            {
            case 2:
                p->Angle = screenAngle(view, p->Velocity) + phase;
                // The phase is the whole offset here, so an aligned step with unchanged motion
                // gives this same angle again.
                p->AngleOffsetToMotion = phase;
                break;
            case 0:
                p->Angle = g.Randf() * 6.2831855f;
                break;
            case 1:
                p->Angle = phase;
                break;
            default:
                break;
            }
            // Keeps the start angle relative to the motion: a start of 1.0 with motion at 0.4
            // stores 0.6, and once the motion turns to 0.9 the angle becomes 1.5.
            if (StartAngleType != 2 && SpinKeepAlignedToMotion > 0)
                p->AngleOffsetToMotion = p->Angle - screenAngle(view, p->Velocity);
            core::vector3d<float> axis;
            if (SpinAxisType == 0)
            {
                axis.X = g.Randf();
                axis.Y = g.Randf();
                axis.Z = g.Randf();
                axis -= vHalf;
            }
            else if (SpinAxisType == 2)
            {
                // This is the direction at birth; applyPSpin does not update the axis when the
                // velocity changes.
                axis = p->Velocity;
            }
            else
            {
                axis.X = SpinAxis.X + (2.0f * g.Randf() - 1.0f) * SpinAxisVariation.X;
                axis.Y = SpinAxis.Y + (2.0f * g.Randf() - 1.0f) * SpinAxisVariation.Y;
                axis.Z = SpinAxis.Z + (2.0f * g.Randf() - 1.0f) * SpinAxisVariation.Z;
            }
            axis.normalize();
            p->SpinAxis = axis;
        }
    }

    void applyPSpin(iterator first, iterator last) override
    {
        const core::CMatrix4<float> view = viewRotation();
        const float dt = this->TimeStep;
        const bool track = SpinScaleOverLife > 0 && SpinScaleTrack;
        for (iterator p = first; p != last; ++p)
        {
            // Recomputed at each step because the size may change over life: a pivot of 2 with
            // Size 3 and BaseSize 1.5 becomes 4.
            p->PivotOffset = SpinPivotPoint * pivotRatio(*p);
            if (SpinKeepAlignedToMotion > 0)
            {
                p->Angle = screenAngle(view, p->Velocity) + p->AngleOffsetToMotion;
                // The angle was set outright, so the spin rate has no effect on aligned particles
                // and SpinSpeed keeps its last value.
                continue;
            }
            const float s =
                track ? SpinScaleTrack.sampleScale(this->AnimationData, p->Age / p->Life) : SpinScale;
            // Scaled from SpinRate and not from the previous SpinSpeed, or the scale would
            // compound from step to step.
            p->SpinSpeed = s * p->SpinRate;
            // The speed is in degrees and the angle in radians: 90 degrees per second over 0.5
            // seconds adds 45 degrees, about 0.785.
            if (p->SpinSpeed != 0)
                p->Angle += p->SpinSpeed * dt * core::DEGTORAD_SPIN;
        }
    }

    float SpinTime;
    float SpinVariation;
    float SpinPhase;
    float SpinPhaseVariation;
    core::vector3d<float> SpinAxis;
    core::vector3d<float> SpinAxisVariation;
    // 0 draws a random axis, 2 takes the velocity, and other values use SpinAxis with its
    // variation.
    std::int32_t SpinAxisType;
    std::int32_t StartAngleType;
    std::int32_t SpinKeepAlignedToMotion;
    core::CMatrix4<float> ViewRotMatrix;
    core::vector3d<float> SpinPivotPoint;
    /// The constant spin scale.
    float SpinScale;
    std::int32_t SpinScaleOverLife;
    /// The spin scale over life, bound by the owner.
    PAnimationRef SpinScaleTrack;

private:
    core::CMatrix4<float> viewRotation() const
    {
        // The translation is cleared on a copy, so the registered matrix stays as the owner wrote
        // it.
        core::CMatrix4<float> v = ViewRotMatrix;
        v.setTranslation(core::vector3d<float>(0, 0, 0));
        return v;
    }

    /// size ÷ base size, 0 for a zero base size (no pivot rather than a non-finite one).
    static float pivotRatio(const P& p) { return p.BaseSize != 0 ? p.Size / p.BaseSize : 0.0f; }
};

} // namespace ps
} // namespace vitrel
