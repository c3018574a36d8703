#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

/// Lifetimes of the older particle kind: "Life" ± half of "LifeVariation"; the system removes the
/// dead after ageing.
template <class P>
class PLifeModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PLifeModel()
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
    }

    float Life;
    float LifeVariation;
};

} // namespace ps
} // namespace vitrel
