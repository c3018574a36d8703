#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSLimits.h"
#include "engine/ps/PSRandom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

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
        StartFailed = false;
        if (drawn < 0 || drawn > PS_MAX_PARTICLES)
        {
            os::Printer::logf(ELL_ERROR,
                              "Particle maximum %lld is negative or beyond %d: no particle is born", drawn,
                              PS_MAX_PARTICLES);
            StartFailed = true;
            return;
        }
        // Room for the whole maximum, so births never reallocate; no limit (0) grows with births.
        if (!reserveParticles(static_cast<std::size_t>(drawn)))
            StartFailed = true;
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
        if (!(births >= 1.0f) || StartFailed)
            return this->Particles.end();
        // The maximum is read at every step; no limit (0) stops at the most one system holds.
        if (MaxParticles < 0)
            return this->Particles.end();
        const std::size_t limit = MaxParticles != 0 && MaxParticles < PS_MAX_PARTICLES
                                      ? static_cast<std::size_t>(MaxParticles)
                                      : static_cast<std::size_t>(PS_MAX_PARTICLES);
        const double wanted = static_cast<double>(count) + static_cast<double>(births);
        const std::size_t target =
            wanted > static_cast<double>(limit) ? limit : static_cast<std::size_t>(wanted);
        // A maximum lowered below the count cuts the array there; nothing is born.
        if (target <= count)
        {
            this->Particles.resize(target);
            return this->Particles.end();
        }
        if (!growParticles(target))
            return this->Particles.end();
        return this->Particles.begin() + static_cast<std::ptrdiff_t>(count);
    }

    float BirthRate;
    float BirthRateVariation;
    std::int32_t MaxParticlesVariation;
    /// 0 means no limit; each start adds its drawn variation to it.
    std::int32_t MaxParticles;
    float LastTimeStep;
    float BirthAccumulator;
    /// The start's maximum was negative or beyond what one system holds (or its room could not be
    /// had): no particle is born until the next start.
    bool StartFailed = false;

private:
    bool reserveParticles(std::size_t n)
    {
        try
        {
            this->Particles.reserve(n);
            return true;
        }
        catch (const std::bad_alloc&)
        {
            os::Printer::logf(ELL_ERROR, "No memory for %zu particles: no particle is born", n);
            return false;
        }
    }

    bool growParticles(std::size_t n)
    {
        try
        {
            this->Particles.resize(n);
            return true;
        }
        catch (const std::bad_alloc&)
        {
            os::Printer::logf(ELL_ERROR, "No memory for %zu particles: the births are dropped", n);
            return false;
        }
    }
};

} // namespace ps
} // namespace vitrel
