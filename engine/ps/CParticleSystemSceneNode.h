#pragma once

#include "engine/ps/CParticleSystemSceneNodeBase.h"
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
class CParticleSystemSceneNode
    : public CParticleSystemSceneNodeBase<CParticleSystemSceneNode, ps::SParticle, SEmitter>
{
public:
    /// The code made of 'd', 'a', 'e', 'p', the first in the lowest byte.
    static const scene::E_SCENE_NODE_TYPE Type = static_cast<scene::E_SCENE_NODE_TYPE>(1885692260);

    /// Registers with `root`; the record belongs to the database.
    CParticleSystemSceneNode(const CColladaDatabase& database, SEmitter& emitter,
                             res::vector<res::String>* forceRefs, CRootSceneNode* root);

    scene::E_SCENE_NODE_TYPE getType() const override { return Type; }
    /// Animators, then a step to the scene time in seconds, emitting from the parent's place (the
    /// node's own without a parent).
    void onAnimate(unsigned int timeMs) override;

    void initParticleSystem(video::IVideoDriver* driver, bool billboards) override;
    void setParticleMesh(boost::intrusive_ptr<scene::CMeshBuffer> mesh) override;
    void init() override;

    unsigned int getLastAnimateTime() const { return m_lastAnimateTime; }

private:
    void copyRecord();

    std::uint32_t m_diffuseParameterIndex = 0xFFFF;
    unsigned int m_lastAnimateTime = 0;
};

} // namespace collada
} // namespace vitrel
