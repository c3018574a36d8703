#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSLimits.h"

#include <cmath>
#include <new>

namespace vitrel
{
namespace ps
{

/// Births of the older particle kind: "BirthRate" per second, fractions carried to the next
/// step, capped by "MaxParticles" (0 for no limit; lowering it cuts the array at the next birth).
template <class P>
class PGenerationModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PGenerationModel()
    {
        BirthRate = 1.0f;
        MaxParticles = 1;
        this->registerPParameter(BirthRate, "BirthRate");
        this->registerPParameter(MaxParticles, "MaxParticles");
    }

    void initGenerationModel() override
    {
        BirthRemainder = 0;
        typename IParticleContext<P>::ParticleArray().swap(this->Particles);
        StartFailed = false;
        if (MaxParticles > static_cast<std::uint32_t>(PS_MAX_PARTICLES))
        {
            os::Printer::logf(ELL_ERROR, "Particle maximum %u is beyond %u: no particle is born",
                              MaxParticles, static_cast<std::uint32_t>(PS_MAX_PARTICLES));
            StartFailed = true;
            return;
        }
        // Room for the whole maximum, so births append in place; no limit (0) grows with births.
        try
        {
            this->Particles.reserve(static_cast<std::size_t>(MaxParticles));
        }
        catch (const std::bad_alloc&)
        {
            os::Printer::logf(ELL_ERROR, "No memory for %u particles: no particle is born", MaxParticles);
            StartFailed = true;
        }
    }

    iterator generateParticles() override
    {
        LastTimeStep = this->Time - this->PrevTime;
        const float f = BirthRemainder + LastTimeStep * BirthRate;
        const float n = std::trunc(f);
        BirthRemainder = f - n;
        const std::size_t count = this->Particles.size();
        if (!(n >= 1.0f) || StartFailed)
            return this->Particles.end();
        const double wanted = static_cast<double>(count) + static_cast<double>(n);
        const std::uint32_t limit = limitCount();
        const std::size_t target =
            wanted > static_cast<double>(limit) ? limit : static_cast<std::size_t>(wanted);
        try
        {
            this->Particles.resize(target);
        }
        catch (const std::bad_alloc&)
        {
            os::Printer::logf(ELL_ERROR, "No memory for %zu particles: the births are dropped", target);
            return this->Particles.end();
        }
        if (target <= count)
            return this->Particles.end();
        return this->Particles.begin() + static_cast<std::ptrdiff_t>(count);
    }

    float BirthRate;
    /// 0 means no limit.
    std::uint32_t MaxParticles;
    float LastTimeStep;
    float BirthRemainder;
    /// The start's maximum was beyond what one system holds (or its room could not be had): no
    /// particle is born until the next start.
    bool StartFailed = false;

private:
    /// The maximum; no limit (0), or a maximum raised past the cap after the start, stops at the
    /// most particles one system holds.
    std::uint32_t limitCount() const
    {
        if (MaxParticles == 0 || MaxParticles > static_cast<std::uint32_t>(PS_MAX_PARTICLES))
            return static_cast<std::uint32_t>(PS_MAX_PARTICLES);
        return MaxParticles;
    }
};

} // namespace ps
} // namespace vitrel
