#pragma once

#include "engine/ps/PForce.h"

#include <algorithm>

namespace vitrel
{
namespace ps
{

/// The forces acting on a system, owned, run in ascending priority every step.
template <class P>
class PForcesModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;
    using ForceList = std::vector<PForce<P>*, core::SAllocator<PForce<P>*>>;

    PForcesModel() = default;
    ~PForcesModel() override
    {
        for (PForce<P>* force : Forces)
            delete force;
    }

    /// Takes ownership; the same force added twice is held twice.
    void addPForce(PForce<P>* force) override
    {
        Forces.push_back(force);
        Resort = true;
    }

    /// Deletes the first held force with `key`'s identity (the key itself only when it is that force).
    void removePForce(PForce<P>* key) override
    {
        if (!key)
            return;
        for (auto it = Forces.begin(); it != Forces.end(); ++it)
        {
            if ((*it)->Id == key->Id)
            {
                PForce<P>* held = *it;
                Forces.erase(it);
                delete held;
                Resort = true;
                return;
            }
        }
    }

    void removePForce(int index) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= Forces.size())
            return;
        PForce<P>* held = Forces[index];
        Forces.erase(Forces.begin() + index);
        delete held;
    }

    void initPForcesModel() override { sortIfNeeded(); }
    void initPForces(iterator, iterator) override {}
    void applyPForces(iterator first, iterator last) override
    {
        sortIfNeeded();
        for (PForce<P>* force : Forces)
            force->apply(first, last, *this);
    }

    ForceList Forces;
    bool Resort = false;

private:
    void sortIfNeeded()
    {
        if (!Resort)
            return;
        std::sort(Forces.begin(), Forces.end(), SortPriorityForce<P>());
        Resort = false;
    }
};

} // namespace ps
} // namespace vitrel
