#pragma once

#include "engine/ps/classic/CParticleEmitterBase.h"
#include "engine/ps/classic/IParticleAnimatedMeshSceneNodeEmitter.h"

#include "engine/scene/IAnimatedMesh.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace scene
{

/// An emitter bound to an animated-mesh scene node: keeps the node (no reference), its animated
/// mesh and that mesh's frame 0 (a reference on each) and its settings, answers every accessor,
/// and emits nothing. A null node, or a node without a mesh, is held as nothing, with a log line.
class CParticleAnimatedMeshSceneNodeEmitter
    : public CParticleEmitterBase<IParticleAnimatedMeshSceneNodeEmitter>
{
public:
    CParticleAnimatedMeshSceneNodeEmitter(IAnimatedMeshSceneNode* node, bool useNormalDirection,
                                          const core::vector3d<float>& direction,
                                          float normalDirectionModifier, std::int32_t mbNumber,
                                          bool everyMeshVertex, std::uint32_t minParticlesPerSecond,
                                          std::uint32_t maxParticlesPerSecond,
                                          const video::SColor& minStartColor,
                                          const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                          std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees);
    ~CParticleAnimatedMeshSceneNodeEmitter() override;

    /// No particles: answers 0 and leaves `outArray` alone.
    std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) override;

    void setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node) override;
    void setUseNormalDirection(bool use) override { m_useNormalDirection = use; }
    void setNormalDirectionModifier(float modifier) override { m_normalDirectionModifier = modifier; }
    void setEveryMeshVertex(bool every) override { m_everyMeshVertex = every; }
    IAnimatedMeshSceneNode* getAnimatedMeshSceneNode() const override { return m_node; }
    bool isUsingNormalDirection() const override { return m_useNormalDirection; }
    float getNormalDirectionModifier() const override { return m_normalDirectionModifier; }
    bool getEveryMeshVertex() const override { return m_everyMeshVertex; }

    virtual bool getUseNormalDirection() const { return m_useNormalDirection; }
    virtual std::int32_t getMBNumber() const { return m_mbNumber; }

private:
    IAnimatedMeshSceneNode* m_node = nullptr;
    boost::intrusive_ptr<IAnimatedMesh> m_animatedMesh;
    boost::intrusive_ptr<IMesh> m_baseMesh;
    bool m_useNormalDirection;
    float m_normalDirectionModifier;
    std::int32_t m_mbNumber;
    bool m_everyMeshVertex;
};

} // namespace scene
} // namespace vitrel
