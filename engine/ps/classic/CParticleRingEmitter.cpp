/*
 * Places particles on a ring with thickness and leaves timing, count, velocity, life and colour to
 * emitShape. The lambda runs for each new particle and draws offset, side and angle in that order;
 * changing the order changes which random number feeds which quantity.
 */
#include "engine/ps/classic/CParticleRingEmitter.h"

#include "engine/ps/classic/ParticleShapeDraws.h"

namespace vitrel
{
namespace scene
{

CParticleRingEmitter::CParticleRingEmitter(const core::vector3d<float>& center, float radius,
                                           float ringThickness, const core::vector3d<float>& direction,
                                           std::uint32_t minParticlesPerSecond,
                                           std::uint32_t maxParticlesPerSecond,
                                           const video::SColor& minStartColor,
                                           const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                           std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                           maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees),
      m_center(center), m_radius(radius), m_ringThickness(ringThickness)
{
}

std::uint32_t CParticleRingEmitter::emitt(std::uint32_t now, std::uint32_t timeSinceLastCall,
                                          SParticle*& outArray)
{
    // The direction is turned as a point about m_center, so with a spread angle other than 0 the
    // velocities depend on where the ring lies.
    return emitShape(now, timeSinceLastCall, outArray, m_center,
                     [this](SParticle& p)
                     {
                         // Half the thickness in thousandths: a thickness of 0.5 passes 250, which
                         // stands for 0.25 once scaled by 0.001.
                         float t = drawWithin(m_ringThickness * 500.0f) * 0.001f;
                         if (drawBelow(2) != 0)
                             t = -t;
                         const float d = m_radius + t;
                         // Steps of a tenth of a degree, from 0 to 359.9.
                         const float tenths = static_cast<float>(drawBelow(3600)) * 0.1f;
                         p.position = core::vector3d<float>(m_center.X + d, m_center.Y, m_center.Z + d);
                         p.position.rotateXZBy(tenths, m_center);
                     });
}

} // namespace scene
} // namespace vitrel
