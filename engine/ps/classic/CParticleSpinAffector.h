#pragma once

#include "engine/ps/classic/IParticleSpinAffector.h"

namespace vitrel
{
namespace scene
{

/// Turns each particle's spin angle once per period: the spin time less its variation (chosen
/// at birth).
class CParticleSpinAffector : public IParticleSpinAffector
{
public:
    /// A spin time of 0 is kept as 1000.
    CParticleSpinAffector(std::uint32_t spinTime, float variation);

    void affect(std::uint32_t now, SParticle* particles, std::uint32_t count) override;

    /// Kept as whole milliseconds.
    void setSpinTime(float time) override;
    void setVariation(float variation) override { m_variation = variation; }
    float getSpinTime() const override { return static_cast<float>(m_spinTime); }
    float getVariation() const override { return m_variation; }

    /// "SpinTime", "Variation".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    int deserializeAttributes(int startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    std::uint32_t m_spinTime;
    float m_variation;
};

} // namespace scene
} // namespace vitrel
