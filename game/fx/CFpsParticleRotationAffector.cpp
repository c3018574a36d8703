/*
 * Swings particle positions around a pivot during a time window. When the window begins,
 * `startWindow` draws a total angle per axis into `rotationSpeed`, which is therefore an angle to
 * reach and not a rate. Later calls scale that total by the window fraction, and `TurnBy` applies
 * only the part not yet turned. `rotationAngle` carries the angle reached so far from one call to
 * the next.
 */
#include "game/fx/CFpsParticleRotationAffector.h"

#include "engine/io/CMemoryStream.h"
#include "game/fx/FpsParticleTimeWindow.h"
#include "game/fx/IFpsParticleEmitter.h"
#include "game/fx/IFpsParticleSystemSceneNode.h"

using namespace FpsParticleRecord;
using vitrel::f32;
using vitrel::s64;
using vitrel::u32;
using vitrel::core::vector3d;

namespace
{

/// Moves `speed` from its minimum by a draw reduced by the whole part of `range`, upward for a
/// positive range and downward for a negative one. A range with no whole part adds nothing.
void DrawAxis(f32& speed, f32 range)
{
    if (range == 0.0f)
        return;
    // Only the whole part bounds the draw: a range of 30.7 is reduced by 30. A range such as 0.5
    // must leave here, since nothing can be reduced by zero.
    const s64 whole = SaturateToS64(range);
    if (whole == 0)
        return;
    const f32 step = static_cast<f32>(RandomMod(whole));
    if (range > 0.0f)
        speed += step;
    else
        speed -= step;
}

/// Turns the position about the pivot by the increase of the angles, axis by axis: X, then Y,
/// then Z, each only when it changed.
void TurnBy(SFpsParticle& particle, const vector3d<f32>& target, const vector3d<f32>& pivot)
{
    // The position already holds the earlier turn, so only the difference may be applied. With a Z
    // total of 90, fractions 0.5 and then 0.75 give angles 45 and 67.5, and the second call turns
    // by 22.5. Take the difference before `rotationAngle` is overwritten.
    const vector3d<f32> delta = target - particle.rotationAngle;
    particle.rotationAngle = target;
    if (delta.X != 0.0f)
        particle.position.rotateYZBy(delta.X, pivot);
    if (delta.Y != 0.0f)
        particle.position.rotateXZBy(delta.Y, pivot);
    if (delta.Z != 0.0f)
        particle.position.rotateXYBy(delta.Z, pivot);
}

} // namespace

CFpsParticleRotationAffector::CFpsParticleRotationAffector(IFpsParticleSystemSceneNode* node,
                                                           const vector3d<f32>& minSpeed,
                                                           const vector3d<f32>& maxSpeed,
                                                           const vector3d<f32>& pivotPoint,
                                                           f32 startTimePercent, f32 endTimePercent)
    : m_node(node), pivotPoint(pivotPoint), minSpeed(minSpeed), maxSpeed(maxSpeed),
      startTimePercent(startTimePercent), endTimePercent(endTimePercent)
{
}

void CFpsParticleRotationAffector::startWindow(SFpsParticle& particle) const
{
    // The position at the start of the window counts as angle zero; a leftover angle would make
    // the first turn too small or too large.
    particle.rotationAngle = vector3d<f32>();
    particle.rotationSpeed = minSpeed;
    const vector3d<f32> range = maxSpeed - minSpeed;
    DrawAxis(particle.rotationSpeed.X, range.X);
    DrawAxis(particle.rotationSpeed.Y, range.Y);
    DrawAxis(particle.rotationSpeed.Z, range.Z);
}

void CFpsParticleRotationAffector::affect(u32 lastTime, u32 now, CParticleArray& particles, u32 count)
{
    const bool firstCall = !m_called;
    // Set before the enabled test, so a first call made while disabled still counts as the first.
    m_called = true;
    m_lastTime = now;
    if (firstCall || !m_enabled)
        return;

    // Rebuilt on each call, so the pivot follows a changed emitter centre. Without a node or an
    // emitter, the pivot point is used alone.
    vector3d<f32> pivot = pivotPoint;
    if (m_node)
    {
        if (IFpsParticleEmitter* emitter = m_node->getEmitter())
            pivot += emitter->getCenter();
    }

    ForEachParticleInTimeWindow(
        lastTime, now, particles, count, startTimePercent, endTimePercent,
        [this](SFpsParticle& p) { startWindow(p); },
        [&pivot](SFpsParticle& p) { TurnBy(p, p.rotationSpeed, pivot); },
        [&pivot](SFpsParticle& p, f32 f) { TurnBy(p, p.rotationSpeed * f, pivot); });
}

void CFpsParticleRotationAffector::Serialize(CMemoryStream& stream) const
{
    stream.Write(pivotPoint);
    stream.Write(minSpeed);
    stream.Write(maxSpeed);
    WritePercent(stream, startTimePercent);
    WritePercent(stream, endTimePercent);
}

void CFpsParticleRotationAffector::Deserialize(CMemoryStream& stream)
{
    stream.Read(pivotPoint);
    stream.Read(minSpeed);
    stream.Read(maxSpeed);
    startTimePercent = ReadPercent(stream);
    endTimePercent = ReadPercent(stream);
}
