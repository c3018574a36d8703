/*
 * Sets particle velocities from their age. affect computes each velocity from startVelocity, the
 * gravity vector and the time since startTime, and overwrites the old one, so nothing accumulates
 * between calls and velocity changes made before it are lost. The attribute methods save and load
 * the two settings in one fixed order.
 */
#include "engine/ps/classic/CParticleGravityAffector.h"

#include "engine/os/Printer.h"
#include "engine/ps/classic/ParticleAffectorSupport.h"

#include <algorithm>

namespace vitrel
{
namespace scene
{

CParticleGravityAffector::CParticleGravityAffector(const core::vector3d<float>& gravity,
                                                   std::uint32_t timeForceLost)
    : m_timeForceLost(static_cast<float>(timeForceLost)), m_gravity(gravity)
{
}

void CParticleGravityAffector::affect(std::uint32_t now, SParticle* particles, std::uint32_t count)
{
    if (!m_enabled || count == 0)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SParticle& p = particles[i];
        // The force is gone from the start when it lasts no time (a division by zero otherwise);
        // a negative time gives a fraction of at most 0, so the force stays whole.
        float f = 1.0f;
        if (m_timeForceLost != 0)
            f = std::min(1.0f, std::max(0.0f, static_cast<float>(now - p.startTime) / m_timeForceLost));
        // Weight of the gravity vector, falling as the particle ages: at 250 of 1000 ms it is
        // 0.75, so gravity (0, −10, 0) and start velocity (4, 0, 0) give (1, −7.5, 0).
        const float w = 1.0f - f;
        p.velocity = p.startVelocity + (m_gravity - p.startVelocity) * w;
    }
}

void CParticleGravityAffector::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Gravity", m_gravity, false);
    out->addFloat("TimeForceLost", m_timeForceLost, false);
}

int CParticleGravityAffector::deserializeAttributes(int startIndex, io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions*)
{
    int index = startIndex;
    // index moves on only when a value is read, so the answer is the first position not consumed.
    // If the second name doesn't match, the new gravity still stays.
    if (!isAttributeAt(in, index, "Gravity"))
        return index;
    m_gravity = in->getVector3d(index++);
    if (!isAttributeAt(in, index, "TimeForceLost"))
        return index;
    m_timeForceLost = in->getFloat(index++);
    if (!(m_timeForceLost > 0))
        os::Printer::logf(ELL_WARNING,
                          "Particle gravity affector: TimeForceLost %g, particles keep their start "
                          "velocity",
                          static_cast<double>(m_timeForceLost));
    return index;
}

} // namespace scene
} // namespace vitrel
