#pragma once

#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/ps/PSNodeGeometry.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace ps
{
template <class P>
class IParticleSystem;
}
namespace collada
{

class CAnimationBlock;

/// What the particle scene nodes of both particle kinds share: the composed system and the emitter
/// record, the look-up of the system's parameters, force binding, registration, drawing, the
/// boxes and the billboard geometry shared by the nodes of one particle kind. `Particle` is the
/// kind's particle record, `Emitter` its emitter record (with an `Id` and a `MaxParticles`), `Node`
/// the node class deriving from this one (the forces bind to it). Instantiated for both kinds in
/// CParticleSystemSceneNodeBase.cpp. Game thread only.
template <class Node, class Particle, class Emitter>
class CParticleSystemSceneNodeBase : public IParticleSystemSceneNode
{
public:
    ~CParticleSystemSceneNodeBase() override;

    /// The emitter record's id ("" without one).
    const char* getUID() const override;
    /// Registers for the transparent pass while the system holds particles; true always.
    bool onRegisterSceneNode() override;
    void render(void* data) override;
    /// The system's box minus the node's absolute position, in one box shared by all nodes of the
    /// class (each call overwrites it).
    const core::aabbox3d<float>& getBoundingBox() const override;
    /// The system's world-space box.
    const core::aabbox3d<float>& getTransformedBoundingBox() const override;

    std::int32_t getParticleCount() const override;
    void* getParticleSystemParameter(const char* name) override;
    void* getParticleSystemParameter(const char* name, std::uint32_t valueSize) override;
    void attach(scene::ISceneNode* root) override;

    /// Releases the billboard quad and index buffer shared by the nodes of this particle kind
    /// (`PSBillboardGeometry`); the next billboard node makes them again.
    static void deleteSharedBuffer();

    /// The composed system; null until `initParticleSystem` (and for render types the factory
    /// does not build).
    ps::IParticleSystem<Particle>* getParticleSystem() const { return m_particleSystem; }
    Emitter* getEmitter() const { return m_emitter; }

protected:
    /// Registers with `root`; the record belongs to the database.
    CParticleSystemSceneNodeBase(const CColladaDatabase& database, Emitter* emitter,
                                 res::vector<res::String>* forceUIDs, CRootSceneNode* root)
        : IParticleSystemSceneNode(database, forceUIDs, root), m_emitter(emitter)
    {
    }

    /// Makes the system draw the shared billboard quad, with indices for `particles` prepared (the
    /// shared indices exist even for 0, so that they can grow later).
    void useSharedBillboards(long long particles);

    ps::IParticleSystem<Particle>* m_particleSystem = nullptr;
    Emitter* m_emitter;
    bool m_billboard = false;
    video::IVideoDriver* m_driver = nullptr;
    std::uint32_t m_vertexAttributeMask = 0;
    /// Generic systems: the indices of their mesh copies.
    ps::SCopyIndices m_meshIndices;
    /// The streamed animation data "AnimationDatabase" points into.
    boost::intrusive_ptr<CAnimationBlock> m_animationBlock;
};

} // namespace collada
} // namespace vitrel
