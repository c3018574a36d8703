#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSRandom.h"

#include <algorithm>

namespace vitrel
{
namespace ps
{

/// Lifetimes of the newer particle kind: "Life" ± half of "LifeVariation"; ageing removes the
/// dead in place, keeping the survivors' order.
template <class P>
class VNPSLifeModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    VNPSLifeModel()
    {
        this->registerPParameter(Life, "Life");
        this->registerPParameter(LifeVariation, "LifeVariation");
    }

    void initPLifeModel() override {}
    void initPLife(iterator first, iterator last) override
    {
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            p->Age = 0;
            p->Life = Life + (g.Randf() - 0.5f) * LifeVariation;
        }
    }
    void applyPLife(iterator first, iterator last) override
    {
        const float dt = this->TimeStep;
        for (iterator p = first; p != last; ++p)
            p->Age += dt;
        const iterator kept =
            std::remove_if(first, last, [](const P& p) { return !(p.Age < p.Life) || p.Age < 0; });
        this->Particles.erase(kept, last);
    }

    float Life;
    float LifeVariation;
};

} // namespace ps
} // namespace vitrel
