#pragma once

#include "engine/ps/PDeflector.h"
#include "engine/ps/PForce.h"
#include "engine/ps/PGravity.h"
#include "engine/ps/PSRandom15.h"
#include "engine/ps/PWind.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace vitrel
{
namespace ps
{

class PForceBinding;

/// What keeps track of the forces one force node handed to particle systems, so that neither
/// side outlives the other unnoticed: a proxy deleted by its system is forgotten here, and
/// `unbindAll` takes every proxy still held out of its system (when the force node goes first).
class PForceBindings
{
public:
    PForceBindings() = default;
    PForceBindings(const PForceBindings&) = delete;
    PForceBindings& operator=(const PForceBindings&) = delete;
    ~PForceBindings() { unbindAll(); }

    void remember(PForceBinding* binding) { m_bindings.push_back(binding); }
    void forget(PForceBinding* binding)
    {
        m_bindings.erase(std::remove(m_bindings.begin(), m_bindings.end(), binding), m_bindings.end());
    }
    /// Removes every proxy still held from the system holding it.
    inline void unbindAll();
    std::size_t size() const { return m_bindings.size(); }

private:
    std::vector<PForceBinding*> m_bindings;
};

/// The side of a proxy its force node sees: the system it was handed to can be asked to drop it.
class PForceBinding
{
public:
    virtual ~PForceBinding()
    {
        if (Bindings)
            Bindings->forget(this);
    }
    /// Removes this force (by its identity) from the system that holds it; the system deletes it.
    virtual void unbind() = 0;

    PForceBindings* Bindings = nullptr;
};

inline void PForceBindings::unbindAll()
{
    // Each removal deletes one proxy of this node, which forgets itself here.
    while (!m_bindings.empty())
    {
        PForceBinding* binding = m_bindings.back();
        const std::size_t before = m_bindings.size();
        binding->unbind();
        if (m_bindings.size() == before)
        {
            // Not held by its system any more: only stop tracking it.
            binding->Bindings = nullptr;
            m_bindings.pop_back();
        }
    }
}

/// How each force class runs over a range of particles of one kind.
template <class P, class F>
struct PForceRunner;

template <class P>
struct PForceRunner<P, PGravity>
{
    template <class It>
    static void run(PGravity& force, It first, It last, IParticleContext<P>& context)
    {
        force.applyGravity(first, last, context.TimeStep);
    }
};

template <class P>
struct PForceRunner<P, PWind>
{
    template <class It>
    static void run(PWind& force, It first, It last, IParticleContext<P>& context)
    {
        force.applyWind(first, last, context.TimeStep, PSRandom15::shared());
    }
};

template <class P>
struct PForceRunner<P, PDeflector>
{
    template <class It>
    static void run(PDeflector& force, It first, It last, IParticleContext<P>& context)
    {
        force.applyDeflector(first, last, context.TimeStep, context.getPRand());
    }
};

/// The force F acting on the particles of kind P of one system. Owned by that system's forces
/// model; identity and parameters are the force node's parameter block.
template <class P, class F>
class PForceProxy : public PForce<P>, public F, public PForceBinding
{
public:
    using iterator = typename PForce<P>::iterator;

    PForceProxy(typename std::remove_pointer<decltype(F::Parameters)>::type* parameters, int priority,
                IParticleContext<P>* context)
        : PForce<P>(parameters, priority), F(parameters), m_context(context)
    {
    }

    void apply(iterator first, iterator last, IParticleContext<P>& context) override
    {
        PForceRunner<P, F>::run(*this, first, last, context);
    }

    void unbind() override
    {
        if (m_context)
            m_context->removePForce(static_cast<PForce<P>*>(this));
    }

private:
    IParticleContext<P>* m_context;
};

} // namespace ps
} // namespace vitrel
