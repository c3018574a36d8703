/*
 * Gives particles a spin period, start angle and axis when they are initialised, then advances the
 * angle at each step. The values are stored in the particle, so a later parameter change reaches
 * only particles initialised afterwards. Random numbers come from the generator shared by the
 * whole system, so the number and order of draws here affect the other models' results.
 */
#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PMotionModel.h"
#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

/// Spin of the older particle kind: a period and a start angle, each ± a fraction, about a
/// random, authored or motion axis; a full turn every period.
template <class P>
class PSpinModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PSpinModel()
    {
        this->registerPParameter(SpinTime, "SpinTime");
        this->registerPParameter(SpinVariation, "SpinVariation");
        this->registerPParameter(SpinPhase, "SpinPhase");
        this->registerPParameter(SpinPhaseVariation, "SpinPhaseVariation");
        this->registerPParameter(SpinAxis, "SpinAxis");
        this->registerPParameter(SpinAxisVariation, "SpinAxisVariation");
        this->registerPParameter(SpinAxisType, "SpinAxisType");
    }

    void initPSpinModel() override {}

    void initPSpin(iterator first, iterator last) override
    {
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            p->SpinPeriod = vary(g, SpinTime, SpinVariation);
            p->Angle = vary(g, SpinPhase, SpinPhaseVariation);
            core::vector3d<float> axis;
            // Type 0 spends three draws on a random direction. Type 2 copies the particle's
            // velocity, which must therefore be set before this runs. Other values use the
            // authored axis.
            if (SpinAxisType == 0)
            {
                axis.X = g.Randf() - 0.5f;
                axis.Y = g.Randf() - 0.5f;
                axis.Z = g.Randf() - 0.5f;
            }
            else
            {
                axis = SpinAxisType == 2 ? p->Velocity : SpinAxis;
                if (SpinAxisVariation > 0)
                    turnByVariation(g, axis, SpinAxisVariation);
            }
            axis.normalize();
            p->SpinAxis = axis;
        }
    }

    void applyPSpin(iterator first, iterator last) override
    {
        const float dt = this->TimeStep;
        // A period of 0 means no spin and would otherwise divide by zero. A period of 2 and a step
        // of 0.5 add about 1.57 radians, a quarter turn.
        for (iterator p = first; p != last; ++p)
            if (p->SpinPeriod != 0)
                p->Angle += 6.2831855f / p->SpinPeriod * dt;
    }

    /// Seconds per turn.
    float SpinTime;
    float SpinVariation;
    /// Radians.
    float SpinPhase;
    float SpinPhaseVariation;
    core::vector3d<float> SpinAxis;
    /// A fraction of 180 degrees.
    float SpinAxisVariation;
    std::int32_t SpinAxisType;

private:
    static float vary(PSRandom& g, float x, float v)
    {
        // Takes no draw when there is nothing to vary. Otherwise v is the full width of the
        // spread: x = 2 and v = 0.5 give 1.5 to 2.5.
        if (x * v == 0)
            return x;
        return x + (g.Randf() - 0.5f) * x * v;
    }
};

} // namespace ps
} // namespace vitrel
