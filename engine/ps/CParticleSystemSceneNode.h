#pragma once

#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/ps/PSNodeGeometry.h"
#include "engine/ps/SParticle.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class IBuffer;
}
namespace ps
{
template <class P>
class IParticleSystem;
}
namespace collada
{

class CAnimationBlock;
struct SEmitter;

/// Shows one emitter of the older particle kind of a loaded scene: composes its system as
/// billboards or as copies of a template mesh, copies the emitter record into the system's
/// parameters, binds the colour tracks of its materials, steps the system in the animation pass
/// (emitting from its parent's place) and draws it in the transparent pass. Billboard nodes share
/// one quad and one index buffer (`deleteSharedBuffer` releases them); mesh-style nodes index
/// their copies themselves. Game thread only.
class CParticleSystemSceneNode : public IParticleSystemSceneNode
{
public:
    /// The code made of 'd', 'a', 'e', 'p', the first in the lowest byte.
    static const scene::E_SCENE_NODE_TYPE Type = static_cast<scene::E_SCENE_NODE_TYPE>(1885692260);

    /// Registers with `root`; the record belongs to the database.
    CParticleSystemSceneNode(const CColladaDatabase& database, SEmitter& emitter,
                             res::vector<res::String>* forceRefs, CRootSceneNode* root);
    ~CParticleSystemSceneNode() override;

    scene::E_SCENE_NODE_TYPE getType() const override { return Type; }
    const char* getUID() const override;
    bool onRegisterSceneNode() override;
    /// Animators, then a step to the scene time in seconds, emitting from the parent's place (the
    /// node's own without a parent).
    void onAnimate(unsigned int timeMs) override;
    void render(void* data) override;
    const core::aabbox3d<float>& getBoundingBox() const override;
    const core::aabbox3d<float>& getTransformedBoundingBox() const override;

    void initParticleSystem(video::IVideoDriver* driver, bool billboards) override;
    std::int32_t getParticleCount() const override;
    void* getParticleSystemParameter(const char* name) override;
    void* getParticleSystemParameter(const char* name, std::uint32_t valueSize) override;
    void setParticleMesh(boost::intrusive_ptr<scene::CMeshBuffer> mesh) override;
    void init() override;
    void attach(scene::ISceneNode* root) override;

    /// Releases the billboard quad and index buffer shared by the nodes of this particle kind
    /// (`PSBillboardGeometry`); the next billboard node makes them again.
    static void deleteSharedBuffer();

    ps::IParticleSystem<ps::SParticle>* getParticleSystem() const { return m_particleSystem; }
    SEmitter* getEmitter() const { return m_emitter; }
    unsigned int getLastAnimateTime() const { return m_lastAnimateTime; }

private:
    void copyRecord();

    std::uint32_t m_diffuseParameterIndex = 0xFFFF;
    ps::IParticleSystem<ps::SParticle>* m_particleSystem = nullptr;
    bool m_billboard = false;
    video::IVideoDriver* m_driver = nullptr;
    std::uint32_t m_vertexAttributeMask = 0;
    SEmitter* m_emitter;
    unsigned int m_lastAnimateTime = 0;
    ps::SCopyIndices m_meshIndices;
    boost::intrusive_ptr<CAnimationBlock> m_animationBlock;
};

} // namespace collada
} // namespace vitrel
