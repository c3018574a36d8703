#pragma once

#include "engine/collada/IObject.h"
#include "engine/ps/PForceProxy.h"
#include "engine/scene/ISceneNode.h"

#include <cstdint>

namespace vitrel
{
namespace collada
{

class CColladaDatabase;
class CParticleSystemSceneNode;
class CVitrelNewParticleSystemSceneNode;
struct SForce;

namespace particle_system
{

/// The scene node of a force of a loaded scene: it keeps its database (so the file stays loaded)
/// and its `SForce` record, draws nothing and answers the force code "daef". The particle-system
/// nodes bind the force children of the nodes their records name through `bind`; this base binds
/// nothing, the gravity, wind and deflector nodes add their force to the system.
///
/// A node remembers the forces it handed out: when it goes first it takes them back out of their
/// systems, and a system that goes first deletes them, which the node then forgets. Game thread only.
class CForceSceneNode : public scene::ISceneNode, public IObject
{
public:
    /// The code made of 'd', 'a', 'e', 'f', the first in the lowest byte.
    static const scene::E_SCENE_NODE_TYPE Type = static_cast<scene::E_SCENE_NODE_TYPE>(1717920100);

    /// Id −1 at the origin, unrotated, unit scale.
    CForceSceneNode(const CColladaDatabase& database, SForce* force);
    /// Takes this node's forces out of every system still holding them.
    ~CForceSceneNode() override;

    void render(void*) override {}
    /// The box from (−1, −1, −1) to (1, 1, 1), one object shared by every force node.
    const core::aabbox3d<float>& getBoundingBox() const override;
    scene::E_SCENE_NODE_TYPE getType() const override { return Type; }
    /// The record's id, for messages. Force nodes keep the scene node's empty UID, so a search
    /// by UID never stops at one.
    const char* recordId() const;

    /// Adds this force to the node's system; nothing here.
    virtual void bind(CParticleSystemSceneNode* node);
    virtual void bind(CVitrelNewParticleSystemSceneNode* node);

    SForce* getForce() const { return m_force; }
    /// How many of this node's forces systems hold now.
    std::size_t getBoundCount() const { return m_bindings.size(); }

protected:
    /// The record's `count` parameter words; null (logged) when the record has none or they do
    /// not all lie in the file.
    const std::uint32_t* parameterWords(const char* kind, std::uint32_t count) const;
    /// A parameter word read as the float it holds.
    static float floatOf(std::uint32_t word);

    /// Hands `system` (when there is one) a new force F over `parameters` at `priority`.
    template <class P, class F, class Parameters>
    void bindTo(ps::IParticleContext<P>* system, Parameters* parameters, int priority)
    {
        if (!system)
            return;
        auto* proxy = new ps::PForceProxy<P, F>(parameters, priority, system);
        proxy->Bindings = &m_bindings;
        m_bindings.remember(proxy);
        system->addPForce(proxy);
    }

    SForce* m_force;

private:
    ps::PForceBindings m_bindings;
};

} // namespace particle_system
} // namespace collada
} // namespace vitrel
