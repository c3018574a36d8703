#pragma once

#include "engine/ps/classic/IParticleGravityAffector.h"

namespace vitrel
{
namespace scene
{

/// Blends each velocity from the gravity vector at birth to the start velocity at an age of
/// `timeForceLost` ms; with a time of 0 (or less) particles keep their start velocity at once.
class CParticleGravityAffector : public IParticleGravityAffector
{
public:
    CParticleGravityAffector(const core::vector3d<float>& gravity, std::uint32_t timeForceLost);

    void affect(std::uint32_t now, SParticle* particles, std::uint32_t count) override;

    void setTimeForceLost(float time) override { m_timeForceLost = time; }
    void setGravity(const core::vector3d<float>& gravity) override { m_gravity = gravity; }
    float getTimeForceLost() const override { return m_timeForceLost; }
    const core::vector3d<float>& getGravity() const override { return m_gravity; }

    /// "Gravity", "TimeForceLost".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    using IParticleAffector::deserializeAttributes;
    int deserializeAttributes(int startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    float m_timeForceLost;
    core::vector3d<float> m_gravity;
};

} // namespace scene
} // namespace vitrel
