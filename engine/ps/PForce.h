#pragma once

#include "engine/ps/IParticleContext.h"

namespace vitrel
{
namespace ps
{

/// A force acting on the particles of kind P. `Id` identifies it for removal (the force nodes
/// use the address of their parameter block); forces run in ascending `Priority`.
template <class P>
class PForce
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PForce(const void* id = nullptr, int priority = 0) : Id(id), Priority(priority) {}
    virtual ~PForce() = default;

    virtual void apply(iterator first, iterator last, IParticleContext<P>& context) = 0;

    const void* Id;
    int Priority;
};

/// Orders forces by ascending priority.
template <class P>
struct SortPriorityForce
{
    bool operator()(const PForce<P>* a, const PForce<P>* b) const { return a->Priority < b->Priority; }
};

} // namespace ps
} // namespace vitrel
