#pragma once

#include "engine/ps/classic/IParticleFadeOutAffector.h"

namespace vitrel
{
namespace scene
{

/// Over the last `fadeOutTime` ms of a particle's life blends its colour from the start colour
/// to the target, reaching it at the end.
class CParticleFadeOutAffector : public IParticleFadeOutAffector
{
public:
    /// A fade-out time of 0 is kept as 1.
    CParticleFadeOutAffector(const video::SColor& targetColor, std::uint32_t fadeOutTime);

    void affect(std::uint32_t now, SParticle* particles, std::uint32_t count) override;

    void setTargetColor(const video::SColor& color) override { m_targetColor = color; }
    void setFadeOutTime(float time) override { m_fadeOutTime = time; }
    const video::SColor& getTargetColor() const override { return m_targetColor; }
    float getFadeOutTime() const override { return m_fadeOutTime; }

    /// "TargetColor", "FadeOutTime".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    int deserializeAttributes(int startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    video::SColor m_targetColor;
    float m_fadeOutTime;
};

} // namespace scene
} // namespace vitrel
