/*
 * Turns each particle's position about the pivot by an angle in proportion to the time passed, one
 * axis after another. Velocities are left as they are.
 */
#include "engine/ps/classic/CParticleRotationAffector.h"

#include "engine/ps/classic/ParticleAffectorSupport.h"

namespace vitrel
{
namespace scene
{

CParticleRotationAffector::CParticleRotationAffector(const core::vector3d<float>& speed,
                                                     const core::vector3d<float>& pivotPoint)
    : m_pivotPoint(pivotPoint), m_speed(speed)
{
}

void CParticleRotationAffector::affect(std::uint32_t now, SParticle* particles, std::uint32_t count)
{
    float dt = 0;
    // The clock comes first in the test so that it advances even while disabled or without
    // particles; otherwise the idle time would be turned in one jump afterwards.
    if (!advanceClock(m_lastTime, now, dt) || !m_enabled || count == 0)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        core::vector3d<float>& position = particles[i].position;
        if (m_speed.X != 0)
            position.rotateYZBy(m_speed.X * dt, m_pivotPoint);
        if (m_speed.Y != 0)
            position.rotateXZBy(m_speed.Y * dt, m_pivotPoint);
        if (m_speed.Z != 0)
            position.rotateXYBy(m_speed.Z * dt, m_pivotPoint);
    }
}

} // namespace scene
} // namespace vitrel
