#pragma once

#include "engine/ps/classic/IParticleSizeAffector.h"

namespace vitrel
{
namespace scene
{

/// Sets each particle's size from the target size less its variation (chosen at birth), growing
/// from 0 over the first `growForTime` ms and shrinking to 0 over the last `fadeForTime` ms.
class CParticleSizeAffector : public IParticleSizeAffector
{
public:
    CParticleSizeAffector(float targetSize, float variation, std::uint32_t growForTime,
                          std::uint32_t fadeForTime);

    void affect(std::uint32_t now, SParticle* particles, std::uint32_t count) override;

    void setTargetSize(float size) override { m_targetSize = size; }
    void setVariation(float variation) override { m_variation = variation; }
    void setGrowForTime(float time) override { m_growForTime = time; }
    void setFadeForTime(float time) override { m_fadeForTime = time; }
    float getTargetSize() const override { return m_targetSize; }
    float getVariation() const override { return m_variation; }
    float getGrowForTime() const override { return m_growForTime; }
    float getFadeForTime() const override { return m_fadeForTime; }

    /// "TargetSize", "Variation", "GrowForTime", "FadeForTime".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    int deserializeAttributes(int startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    float m_targetSize;
    float m_variation;
    float m_growForTime;
    float m_fadeForTime;
};

} // namespace scene
} // namespace vitrel
