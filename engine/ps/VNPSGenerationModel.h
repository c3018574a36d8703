#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSLimits.h"
#include "engine/ps/PSRandom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace vitrel
{
namespace ps
{

/// Births of the newer particle kind: a rate with a random spread per step, fractions carried to
/// the next step, capped by "MaxParticles", which each start moves by a drawn ± its variation.
template <class P>
class VNPSGenerationModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    VNPSGenerationModel()
    {
        BirthRate = 1.0f;
        MaxParticles = 1;
        this->registerPParameter(BirthRate, "BirthRate");
        this->registerPParameter(BirthRateVariation, "BirthRateVariation");
        this->registerPParameter(MaxParticlesVariation, "MaxParticlesVariation");
        this->registerPParameter(MaxParticles, "MaxParticles");
    }

    void initGenerationModel() override
    {
        BirthAccumulator = 0;
        typename IParticleContext<P>::ParticleArray().swap(this->Particles);
        // Each start moves the stored maximum by a fresh offset, so a restart starts from what
        // the previous start left (held to the 32-bit range).
        const float u = this->getPRand().Randf();
        const float offset = (2.0f * u - 1.0f) * static_cast<float>(MaxParticlesVariation);
        long long drawn = static_cast<long long>(MaxParticles) + static_cast<long long>(offset);
        drawn = std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, drawn));
        MaxParticles = static_cast<std::int32_t>(drawn);
        if (drawn < 0)
        {
            os::Printer::logf(ELL_WARNING, "Particle maximum %lld is negative: no particle is born", drawn);
            CurrentMaxParticles = -1;
            return;
        }
        CurrentMaxParticles = drawn > PS_MAX_PARTICLES ? PS_MAX_PARTICLES : static_cast<std::int32_t>(drawn);
        if (drawn > PS_MAX_PARTICLES)
            os::Printer::logf(ELL_WARNING, "Particle maximum %lld is held to %d", drawn, PS_MAX_PARTICLES);
        // Room for the maximum, held to a bound; no limit (0) reserves nothing and grows with births.
        this->Particles.reserve(static_cast<std::size_t>(
            CurrentMaxParticles > PS_RESERVE_PARTICLES ? PS_RESERVE_PARTICLES : CurrentMaxParticles));
    }

    iterator generateParticles() override
    {
        LastTimeStep = this->Time - this->PrevTime;
        const float dt = LastTimeStep;
        const float u = this->getPRand().Randf();
        const float spread = BirthRateVariation * dt;
        const float variation = (2.0f * u - 1.0f) * spread;
        const float base = BirthAccumulator + dt * BirthRate;
        const float births = std::trunc(variation) + std::trunc(base);
        BirthAccumulator = variation + base - births;
        const std::size_t count = this->Particles.size();
        if (!(births >= 1.0f) || CurrentMaxParticles < 0)
            return this->Particles.end();
        // A limit of 0 means none, but the array never grows beyond what a system may hold.
        const std::size_t limit = CurrentMaxParticles != 0 ? static_cast<std::size_t>(CurrentMaxParticles)
                                                           : static_cast<std::size_t>(PS_MAX_PARTICLES);
        const double wanted = static_cast<double>(count) + static_cast<double>(births);
        const std::size_t target =
            wanted > static_cast<double>(limit) ? limit : static_cast<std::size_t>(wanted);
        if (target <= count)
            return this->Particles.end();
        this->Particles.resize(target);
        return this->Particles.begin() + static_cast<std::ptrdiff_t>(count);
    }

    float BirthRate;
    float BirthRateVariation;
    std::int32_t MaxParticlesVariation;
    /// 0 means no limit; each start adds its drawn variation to it.
    std::int32_t MaxParticles;
    float LastTimeStep;
    float BirthAccumulator;
    /// The limit of the current start: "MaxParticles" held to what a system may hold, −1 when
    /// it is negative (no births).
    std::int32_t CurrentMaxParticles;
};

} // namespace ps
} // namespace vitrel
