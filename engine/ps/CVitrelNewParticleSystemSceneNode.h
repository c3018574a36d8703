#pragma once

#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/ps/PSNodeGeometry.h"
#include "engine/ps/VNPSParticle.h"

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
struct SVNPSEmitter;

/// Shows one emitter of the newer particle kind of a loaded scene: composes its system from the
/// newer-kind models with billboard or generic render data, copies the emitter record into the
/// system's parameters, binds the record's animations, steps the system in the animation pass and
/// draws it in the transparent pass. Billboard nodes share one quad and one index buffer, which
/// the scene manager releases when it goes (`deleteSharedBuffer`). The node registers with its
/// root twice, so its forces are bound, and act, twice. Game thread only.
class CVitrelNewParticleSystemSceneNode : public IParticleSystemSceneNode
{
public:
    /// The code made of 'd', 'a', 'e', 'v', the first in the lowest byte.
    static const scene::E_SCENE_NODE_TYPE Type = static_cast<scene::E_SCENE_NODE_TYPE>(0x76656164);

    /// Registers with `root` twice; the record belongs to the database.
    CVitrelNewParticleSystemSceneNode(const CColladaDatabase& database, SVNPSEmitter* emitter,
                                      res::vector<res::String>* forceUIDs, CRootSceneNode* root);
    ~CVitrelNewParticleSystemSceneNode() override;

    scene::E_SCENE_NODE_TYPE getType() const override { return Type; }
    /// The emitter record's id.
    const char* getUID() const override;
    /// Registers for the transparent pass while the system holds particles; true always.
    bool onRegisterSceneNode() override;
    /// Animators, then the camera's view rotation, then a step to the scene time in seconds.
    void onAnimate(unsigned int timeMs) override;
    void render(void* data) override;
    /// The system's box minus the node's absolute position, in one box shared by all nodes of the
    /// class (each call overwrites it).
    const core::aabbox3d<float>& getBoundingBox() const override;
    /// The system's world-space box.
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

    /// The composed system; null until `initParticleSystem` (and for render types the factory
    /// does not build).
    ps::IParticleSystem<ps::VNPSParticle>* getParticleSystem() const { return m_particleSystem; }
    SVNPSEmitter* getEmitter() const { return m_emitter; }

private:
    void copyRecord();

    ps::IParticleSystem<ps::VNPSParticle>* m_particleSystem = nullptr;
    SVNPSEmitter* m_emitter;
    core::CMatrix4<float>* m_viewRotMatrix = nullptr;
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
