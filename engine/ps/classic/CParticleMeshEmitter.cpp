/*
 * Stores a mesh and the emission settings without producing particles. The constructor and later
 * mesh changes both go through setMesh, so a null mesh is logged in either case.
 */
#include "engine/ps/classic/CParticleMeshEmitter.h"

#include "engine/os/Printer.h"
#include "engine/scene/IMesh.h"

namespace vitrel
{
namespace scene
{

CParticleMeshEmitter::CParticleMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh,
                                           bool useNormalDirection, const core::vector3d<float>& direction,
                                           float normalDirectionModifier, std::int32_t mbNumber,
                                           bool everyMeshVertex, std::uint32_t minParticlesPerSecond,
                                           std::uint32_t maxParticlesPerSecond,
                                           const video::SColor& minStartColor,
                                           const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                           std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                           maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees),
      m_useNormalDirection(useNormalDirection), m_normalDirectionModifier(normalDirectionModifier),
      m_mbNumber(mbNumber), m_everyMeshVertex(everyMeshVertex)
{
    // Called from a constructor, so this class's setMesh runs even if a derived class overrides
    // it.
    setMesh(mesh);
}

std::uint32_t CParticleMeshEmitter::emitt(std::uint32_t, std::uint32_t, SParticle*&)
{
    // beginEmission is not called, so ElapsedTime stays as it is.
    return 0;
}

void CParticleMeshEmitter::setMesh(const boost::intrusive_ptr<const IMesh>& mesh)
{
    // The check only logs: the assignment still runs, so a null argument releases the mesh held
    // before and getMesh then answers null.
    if (!mesh)
        os::Printer::logf(ELL_WARNING, "Particle mesh emitter given no mesh: it holds none");
    m_mesh = mesh;
}

} // namespace scene
} // namespace vitrel
