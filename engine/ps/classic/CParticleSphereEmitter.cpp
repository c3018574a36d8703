/*
 * Places new particles around a centre. emitt hands emitShape a function that sets one particle's
 * position, and the constructor passes everything but the centre and radius on to the base class.
 */
#include "engine/ps/classic/CParticleSphereEmitter.h"

#include "engine/ps/classic/ParticleShapeDraws.h"

namespace vitrel
{
namespace scene
{

CParticleSphereEmitter::CParticleSphereEmitter(const core::vector3d<float>& center, float radius,
                                               const core::vector3d<float>& direction,
                                               std::uint32_t minParticlesPerSecond,
                                               std::uint32_t maxParticlesPerSecond,
                                               const video::SColor& minStartColor,
                                               const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                                               std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                           maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees),
      m_center(center), m_radius(radius)
{
}

std::uint32_t CParticleSphereEmitter::emitt(std::uint32_t now, std::uint32_t timeSinceLastCall,
                                            SParticle*& outArray)
{
    return emitShape(now, timeSinceLastCall, outArray, core::vector3d<float>(),
                     [this](SParticle& p)
                     {
                         // The draw is made in thousandths and scaled back: a radius of 2.5 draws
                         // within 2500, and a draw of 1200 gives d = 1.2.
                         const float d = drawWithin(m_radius * 1000.0f) * 0.001f;
                         // Separate statements fix the order of the three draws; as arguments of
                         // one call their order would be unspecified.
                         const double alpha = drawBelow(360);
                         const double beta = drawBelow(360);
                         const double gamma = drawBelow(360);
                         // Three equal components give a length of d·√3, about 3.46 for d = 2. The
                         // rotations below change the direction and keep that length.
                         core::vector3d<float> offset(d, d, d);
                         offset.rotateXYBy(alpha);
                         offset.rotateYZBy(beta);
                         offset.rotateXZBy(gamma);
                         p.position = m_center + offset;
                     });
}

} // namespace scene
} // namespace vitrel
