#pragma once

#include "engine/ps/classic/CParticleEmitterBase.h"
#include "engine/ps/classic/IParticleBoxEmitter.h"

namespace vitrel
{
namespace scene
{

/// Emits from random points inside a box; an axis of extent 0 emits at its minimum. Reads and
/// writes its settings as attributes (the box as half extents about the origin).
class CParticleBoxEmitter : public CParticleEmitterBase<IParticleBoxEmitter>
{
public:
    CParticleBoxEmitter(const core::aabbox3d<float>& box, const core::vector3d<float>& direction,
                        std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
                        video::SColor minStartColor, video::SColor maxStartColor, std::uint32_t minLifeTime,
                        std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees);

    std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) override;

    void setBox(const core::aabbox3d<float>& box) override { m_box = box; }
    const core::aabbox3d<float>& getBox() const override { return m_box; }

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleEmitter::deserializeAttributes;
    int deserializeAttributes(int startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    core::aabbox3d<float> m_box;
};

} // namespace scene
} // namespace vitrel
