/*
 * Binds a particle emitter to an animated-mesh node without producing particles. The constructor
 * hands the rates, colours and lifetimes to the base class and passes the node to the setter,
 * which derives both mesh pointers from it.
 */
#include "engine/ps/classic/CParticleAnimatedMeshSceneNodeEmitter.h"

#include "engine/os/Printer.h"
#include "engine/scene/IAnimatedMesh.h"
#include "engine/scene/IAnimatedMeshSceneNode.h"

namespace vitrel
{
namespace scene
{

CParticleAnimatedMeshSceneNodeEmitter::CParticleAnimatedMeshSceneNodeEmitter(
    IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3d<float>& direction,
    float normalDirectionModifier, std::int32_t mbNumber, bool everyMeshVertex,
    std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
    const video::SColor& minStartColor, const video::SColor& maxStartColor, std::uint32_t minLifeTime,
    std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                           maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees),
      m_useNormalDirection(useNormalDirection), m_normalDirectionModifier(normalDirectionModifier),
      m_mbNumber(mbNumber), m_everyMeshVertex(everyMeshVertex)
{
    // Going through the setter keeps the null handling and the log lines in one place; inside a
    // constructor the call resolves to this class's own version.
    setAnimatedMeshSceneNode(node);
}

CParticleAnimatedMeshSceneNodeEmitter::~CParticleAnimatedMeshSceneNodeEmitter() = default;

std::uint32_t CParticleAnimatedMeshSceneNodeEmitter::emitt(std::uint32_t, std::uint32_t, SParticle*&)
{
    return 0;
}

void CParticleAnimatedMeshSceneNodeEmitter::setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node)
{
    // Each pointer is derived from the one before it, so a null node also clears the meshes of an
    // earlier node. The meshes are fetched only here: if the node later gets another mesh, it has
    // to be set again.
    m_node = node;
    m_animatedMesh = node ? node->getMesh() : nullptr;
    m_baseMesh = m_animatedMesh ? m_animatedMesh->getMesh(0, 255, -1, -1) : nullptr;
    if (!node)
        os::Printer::logf(ELL_WARNING, "Particle animated-mesh emitter given no node: it holds none");
    else if (!m_animatedMesh)
        os::Printer::logf(ELL_WARNING, "Particle animated-mesh emitter given a node without a mesh");
}

} // namespace scene
} // namespace vitrel
