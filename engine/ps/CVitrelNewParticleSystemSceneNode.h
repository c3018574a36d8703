#pragma once

#include "engine/ps/CParticleSystemSceneNodeBase.h"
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
class CVitrelNewParticleSystemSceneNode
    : public CParticleSystemSceneNodeBase<CVitrelNewParticleSystemSceneNode, ps::VNPSParticle, SVNPSEmitter>
{
public:
    /// The code made of 'd', 'a', 'e', 'v', the first in the lowest byte.
    static const scene::E_SCENE_NODE_TYPE Type = static_cast<scene::E_SCENE_NODE_TYPE>(0x76656164);

    /// Registers with `root` twice; the record belongs to the database.
    CVitrelNewParticleSystemSceneNode(const CColladaDatabase& database, SVNPSEmitter* emitter,
                                      res::vector<res::String>* forceUIDs, CRootSceneNode* root);

    scene::E_SCENE_NODE_TYPE getType() const override { return Type; }
    /// Animators, then the camera's view rotation, then a step to the scene time in seconds.
    void onAnimate(unsigned int timeMs) override;

    void initParticleSystem(video::IVideoDriver* driver, bool billboards) override;
    void setParticleMesh(boost::intrusive_ptr<scene::CMeshBuffer> mesh) override;
    void init() override;

private:
    void copyRecord();

    core::CMatrix4<float>* m_viewRotMatrix = nullptr;
};

} // namespace collada
} // namespace vitrel
