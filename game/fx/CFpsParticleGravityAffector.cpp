/*
 * Steers velocity toward a fixed vector over a time window, so gravity here is a velocity to
 * reach, not an acceleration. `affect` saves the velocity when the window begins and interpolates
 * from that saved value. The end callback assigns the vector itself, which leaves no rounding
 * error.
 */
#include "game/fx/CFpsParticleGravityAffector.h"

#include "engine/io/CMemoryStream.h"
#include "game/fx/FpsParticleTimeWindow.h"

using namespace FpsParticleRecord;
using vitrel::f32;
using vitrel::u32;
using vitrel::core::vector3d;

CFpsParticleGravityAffector::CFpsParticleGravityAffector(const vector3d<f32>& gravity, f32 startTimePercent,
                                                         f32 endTimePercent)
    : gravity(gravity), startTimePercent(startTimePercent), endTimePercent(endTimePercent)
{
}

void CFpsParticleGravityAffector::affect(u32 lastTime, u32 now, CParticleArray& particles, u32 count)
{
    if (!m_enabled)
        return;
    const vector3d<f32> target = gravity;
    // With a start Y of 10 and a gravity Y of -30, a fraction of 0.25 gives 10 + (-40 * 0.25) = 0.
    ForEachParticleInTimeWindow(
        lastTime, now, particles, count, startTimePercent, endTimePercent,
        [](SFpsParticle& p) { p.startVelocity = p.velocity; },
        [target](SFpsParticle& p) { p.velocity = target; },
        [target](SFpsParticle& p, f32 f) { p.velocity = p.startVelocity + (target - p.startVelocity) * f; });
}

void CFpsParticleGravityAffector::Serialize(CMemoryStream& stream) const
{
    stream.Write(gravity);
    WritePercent(stream, startTimePercent);
    WritePercent(stream, endTimePercent);
}

void CFpsParticleGravityAffector::Deserialize(CMemoryStream& stream)
{
    stream.Read(gravity);
    startTimePercent = ReadPercent(stream);
    endTimePercent = ReadPercent(stream);
}
