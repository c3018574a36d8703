#pragma once

#include "engine/collada/IObject.h"
#include "engine/scene/ISceneNode.h"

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
/// nothing, the gravity, wind and deflector nodes add their force to the system. Game thread only.
class CForceSceneNode : public scene::ISceneNode, public IObject
{
public:
    /// The code made of 'd', 'a', 'e', 'f', the first in the lowest byte.
    static const scene::E_SCENE_NODE_TYPE Type = static_cast<scene::E_SCENE_NODE_TYPE>(1717920100);

    /// Id −1 at the origin, unrotated, unit scale.
    CForceSceneNode(const CColladaDatabase& database, SForce* force);
    ~CForceSceneNode() override;

    void render(void*) override {}
    /// The box from (−1, −1, −1) to (1, 1, 1), one object shared by every force node.
    const core::aabbox3d<float>& getBoundingBox() const override;
    scene::E_SCENE_NODE_TYPE getType() const override { return Type; }
    /// The record's id.
    const char* getUID() const override;

    /// Adds this force to the node's system; nothing here.
    virtual void bind(CParticleSystemSceneNode* node);
    virtual void bind(CVitrelNewParticleSystemSceneNode* node);

    SForce* getForce() const { return m_force; }

protected:
    SForce* m_force;
};

} // namespace particle_system
} // namespace collada
} // namespace vitrel
