/*
 * Pulls particles toward a point, or pushes them away, by shifting their positions directly;
 * velocities are not touched. The time between calls sets the length of the shift.
 */
#include "engine/ps/classic/CParticleAttractionAffector.h"

#include "engine/ps/classic/ParticleAffectorSupport.h"

namespace vitrel
{
namespace scene
{

CParticleAttractionAffector::CParticleAttractionAffector(const core::vector3d<float>& point, float speed,
                                                         bool attract, bool affectX, bool affectY,
                                                         bool affectZ)
    : m_point(point), m_speed(speed), m_affectX(affectX), m_affectY(affectY), m_affectZ(affectZ),
      m_attract(attract)
{
}

void CParticleAttractionAffector::affect(std::uint32_t now, SParticle* particles, std::uint32_t count)
{
    float dt = 0;
    // advanceClock stands first so that it runs on disabled and empty calls too.
    if (!advanceClock(m_lastTime, now, dt) || !m_enabled || count == 0)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SParticle& p = particles[i];
        core::vector3d<float> step = m_point - p.position;
        // Normalized before the axes are chosen, so a disabled axis shortens the move: offset (3,
        // 4, 0), speed 10 and dt 0.1 give (0.6, 0.8, 0), and only 0.6 with Y off.
        step.normalize();
        step = step * dt * m_speed;
        if (!m_attract)
            step = -step;
        if (m_affectX)
            p.position.X += step.X;
        if (m_affectY)
            p.position.Y += step.Y;
        if (m_affectZ)
            p.position.Z += step.Z;
    }
}

} // namespace scene
} // namespace vitrel
