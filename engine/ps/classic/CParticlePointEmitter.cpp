/*
 * Emits from a single particle object that is refilled each time one is due. beginEmission only
 * decides whether to emit; the elapsed time and interval it hands back are not used, so a long
 * pause still gives one particle. Settings are saved and loaded through the shared write and read.
 */
#include "engine/ps/classic/CParticlePointEmitter.h"

namespace vitrel
{
namespace scene
{

CParticlePointEmitter::CParticlePointEmitter(const core::vector3d<float>& direction,
                                             std::uint32_t minParticlesPerSecond,
                                             std::uint32_t maxParticlesPerSecond, video::SColor minStartColor,
                                             video::SColor maxStartColor, std::uint32_t minLifeTime,
                                             std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                           maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees)
{
}

std::uint32_t CParticlePointEmitter::emitt(std::uint32_t now, std::uint32_t timeSinceLastCall,
                                           SParticle*& outArray)
{
    float elapsed = 0;
    float interval = 0;
    if (!m_settings.beginEmission(timeSinceLastCall, elapsed, interval))
        return 0;
    m_settings.spread(m_particle, core::vector3d<float>());
    m_settings.finish(m_particle, now);
    // Points into the emitter: the next emitting call overwrites the particle, so its values must
    // be taken before that.
    outArray = &m_particle;
    return 1;
}

void CParticlePointEmitter::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (out)
        m_settings.write(out);
}

int CParticlePointEmitter::deserializeAttributes(int, io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    // read looks attributes up by name, so the start index is ignored. −1 is also read's answer
    // when "MaxAngleDegrees" is absent.
    return in ? m_settings.read(in) : -1;
}

} // namespace scene
} // namespace vitrel
