#pragma once

#include "engine/ps/PLifeModel.h"

#include <algorithm>

namespace vitrel
{
namespace ps
{

/// Lifetimes of the newer particle kind: those of the older kind ("Life" ± half of
/// "LifeVariation"), except that ageing removes the dead in place, keeping the survivors' order.
template <class P>
class VNPSLifeModel : public PLifeModel<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    void applyPLife(iterator first, iterator last) override
    {
        PLifeModel<P>::applyPLife(first, last);
        const iterator kept =
            std::remove_if(first, last, [](const P& p) { return !(p.Age < p.Life) || p.Age < 0; });
        this->Particles.erase(kept, last);
    }
};

} // namespace ps
} // namespace vitrel
