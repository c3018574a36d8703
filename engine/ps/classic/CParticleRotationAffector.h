#pragma once

#include "engine/ps/classic/IParticleRotationAffector.h"

namespace vitrel
{
namespace scene
{

/// Turns positions about the pivot by `speed` degrees per second about X, then Y, then Z. The
/// first call only starts its clock.
class CParticleRotationAffector : public IParticleRotationAffector
{
public:
    CParticleRotationAffector(const core::vector3d<float>& speed, const core::vector3d<float>& pivotPoint);

    void affect(std::uint32_t now, SParticle* particles, std::uint32_t count) override;

    void setPivotPoint(const core::vector3d<float>& point) override { m_pivotPoint = point; }
    void setSpeed(const core::vector3d<float>& speed) override { m_speed = speed; }
    const core::vector3d<float>& getPivotPoint() const override { return m_pivotPoint; }
    const core::vector3d<float>& getSpeed() const override { return m_speed; }

private:
    core::vector3d<float> m_pivotPoint;
    core::vector3d<float> m_speed;
    std::uint32_t m_lastTime = 0;
};

} // namespace scene
} // namespace vitrel
