/*
 * Places particles for the cylinder shape and leaves the rest to the shared emission step. When a
 * particle is due, emitShape runs the lambda once per new particle, then draws its velocity, life
 * and colour. The lambda reads the members at that moment, so a setter call shows in the next
 * emission.
 */
#include "engine/ps/classic/CParticleCylinderEmitter.h"

#include "engine/ps/classic/ParticleShapeDraws.h"

namespace vitrel
{
namespace scene
{

CParticleCylinderEmitter::CParticleCylinderEmitter(
    const core::vector3d<float>& center, float radius, const core::vector3d<float>& normal, float length,
    bool outlineOnly, const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
    std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
    const video::SColor& maxStartColor, std::uint32_t minLifeTime, std::uint32_t maxLifeTime,
    std::int32_t maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                           maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees),
      m_center(center), m_radius(radius), m_normal(normal), m_length(length), m_outlineOnly(outlineOnly)
{
}

std::uint32_t CParticleCylinderEmitter::emitt(std::uint32_t now, std::uint32_t timeSinceLastCall,
                                              SParticle*& outArray)
{
    // The spread turns about the origin, not m_center, so moving the cylinder doesn't change how
    // the velocities are spread.
    return emitShape(now, timeSinceLastCall, outArray, core::vector3d<float>(),
                     [this](SParticle& p)
                     {
                         const float d = m_outlineOnly ? m_radius : drawWithin(m_radius * 1000.0f) * 0.001f;
                         const double angle = drawBelow(360);
                         const float l = drawWithin(m_length * 1000.0f) * 0.001f;
                         p.position = core::vector3d<float>(m_center.X + d, m_center.Y, m_center.Z + d);
                         p.position.rotateXZBy(angle, m_center);
                         // Shifted after the turn, so a slanted normal keeps its heading. The
                         // normal is used as given: (0, 2, 0) doubles the drawn length.
                         p.position += m_normal * l;
                     });
}

} // namespace scene
} // namespace vitrel
