#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSLimits.h"

#include <cmath>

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
        if (MaxParticles > static_cast<std::uint32_t>(PS_MAX_PARTICLES))
            os::Printer::logf(ELL_WARNING, "Particle maximum %u is held to %d", MaxParticles,
                              PS_MAX_PARTICLES);
        // Room for the maximum, held to a bound; no limit (0) reserves nothing and grows with births.
        this->Particles.reserve(MaxParticles > static_cast<std::uint32_t>(PS_RESERVE_PARTICLES)
                                    ? static_cast<std::size_t>(PS_RESERVE_PARTICLES)
                                    : static_cast<std::size_t>(MaxParticles));
    }

    iterator generateParticles() override
    {
        LastTimeStep = this->Time - this->PrevTime;
        const float f = BirthRemainder + LastTimeStep * BirthRate;
        const float n = std::trunc(f);
        BirthRemainder = f - n;
        const std::size_t count = this->Particles.size();
        if (!(n >= 1.0f))
            return this->Particles.end();
        const double wanted = static_cast<double>(count) + static_cast<double>(n);
        const std::uint32_t limit = limitCount();
        const std::size_t target =
            wanted > static_cast<double>(limit) ? limit : static_cast<std::size_t>(wanted);
        this->Particles.resize(target);
        if (target <= count)
            return this->Particles.end();
        return this->Particles.begin() + static_cast<std::ptrdiff_t>(count);
    }

    float BirthRate;
    /// 0 means no limit.
    std::uint32_t MaxParticles;
    float LastTimeStep;
    float BirthRemainder;

private:
    /// The maximum held to what a system may hold; no limit counts as that bound.
    std::uint32_t limitCount() const
    {
        if (MaxParticles == 0 || MaxParticles > static_cast<std::uint32_t>(PS_MAX_PARTICLES))
            return static_cast<std::uint32_t>(PS_MAX_PARTICLES);
        return MaxParticles;
    }
};

} // namespace ps
} // namespace vitrel
