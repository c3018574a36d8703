#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSRandom.h"

#include <algorithm>

namespace vitrel
{
namespace ps
{

/// A composed particle system of kind P: its generator, seed and world matrix, the start and the
/// step that drive the models through the shared context. Made by `PSManager`; game thread only.
template <class P>
class IParticleSystem : public virtual IParticleContext<P>
{
public:
    using Context = IParticleContext<P>;
    using iterator = typename Context::iterator;

    IParticleSystem() = default;

    PSRandom& getPRand() override { return Random; }
    ~IParticleSystem() override = default;

    /// Restarts: the generator from the seed, the clock to 0, then every model's start.
    virtual void init()
    {
        Random.State = Seed;
        this->Time = 0;
        this->PrevTime = 0;
        this->initGenerationModel();
        this->initPSizeModel();
        this->initPColorModel();
        this->initPEmitterModel();
        this->initPMotionModel();
        this->initPForcesModel();
        this->initPSpinModel();
        this->initPLifeModel();
        this->initPRenderDataModel();
    }

    /// Advances to `t` seconds; a time earlier than the last restarts the system first.
    virtual void update(float t)
    {
        if (t < this->Time)
            init();
        this->PrevTime = this->Time;
        this->Time = t;
        this->TimeStep = this->Time - this->PrevTime;

        const iterator first = this->generateParticles();
        const std::ptrdiff_t firstIndex = first - this->Particles.begin();
        auto born = [&]() { return this->Particles.begin() + firstIndex; };
        this->initPLife(born(), this->Particles.end());
        this->initPColor(born(), this->Particles.end());
        this->initPSize(born(), this->Particles.end());
        this->initPPosition(born(), this->Particles.end());
        this->initPForces(born(), this->Particles.end());
        this->initPMotion(born(), this->Particles.end());
        this->initPSpin(born(), this->Particles.end());
        this->initPRenderData(born(), this->Particles.end());

        this->applyPLife(this->Particles.begin(), this->Particles.end());
        removeDead();

        const iterator b = this->Particles.begin();
        const iterator e = this->Particles.end();
        this->applyPColor(b, e);
        this->applyPSize(b, e);
        this->applyPForces(b, e);
        this->applyPMotion(b, e);
        this->applyPSpin(b, e);
        this->applyPRenderData(b, e);
    }

    const core::CMatrix4<float>* getWorldMatrixPtr() const override { return WorldMatrix; }

    /// Points the system at its owner's world matrix (null for none).
    void setWorldMatrixPtr(const core::CMatrix4<float>* matrix) { WorldMatrix = matrix; }

    PSRandom Random;
    std::int32_t Seed = PSRandom::DefaultSeed;
    const core::CMatrix4<float>* WorldMatrix = nullptr;

private:
    static bool isDead(const P& p) { return !(p.Age < p.Life) || p.Age < 0; }

    /// Swaps each dead particle with the last live one and cuts the array to the live count.
    void removeDead()
    {
        auto& particles = this->Particles;
        std::size_t live = particles.size();
        std::size_t i = 0;
        while (i < live)
        {
            if (!isDead(particles[i]))
            {
                ++i;
                continue;
            }
            while (live > i + 1 && isDead(particles[live - 1]))
                --live;
            --live;
            if (i < live)
                particles[i] = particles[live];
            ++i;
        }
        particles.resize(live);
    }
};

} // namespace ps
} // namespace vitrel
