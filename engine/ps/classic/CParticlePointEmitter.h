#pragma once

#include "engine/ps/classic/CParticleEmitterBase.h"

namespace vitrel
{
namespace scene
{

/// Emits one particle at the emitter's origin per emitting call, however much time has passed.
/// Reads and writes its settings as attributes.
class CParticlePointEmitter : public CParticleEmitterBase<IParticleEmitter>
{
public:
    CParticlePointEmitter(const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                          std::uint32_t maxParticlesPerSecond, video::SColor minStartColor,
                          video::SColor maxStartColor, std::uint32_t minLifeTime, std::uint32_t maxLifeTime,
                          std::int32_t maxAngleDegrees);

    std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) override;

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleEmitter::deserializeAttributes;
    int deserializeAttributes(int startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    SParticle m_particle;
};

} // namespace scene
} // namespace vitrel
