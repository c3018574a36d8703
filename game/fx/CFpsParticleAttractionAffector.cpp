/*
 * Pulls particles towards a point, or pushes them away, by changing their positions directly and
 * leaving their velocities alone. affect measures its time step from its own previous call and
 * ignores lastTime. Serialize and Deserialize must keep the same field order.
 */
#include "game/fx/CFpsParticleAttractionAffector.h"

#include "engine/io/CMemoryStream.h"
#include "game/fx/CParticleArray.h"
#include "game/fx/FpsParticleRecord.h"

#include <algorithm>

using namespace FpsParticleRecord;
using vitrel::f32;
using vitrel::u32;
using vitrel::core::vector3d;

CFpsParticleAttractionAffector::CFpsParticleAttractionAffector(const vector3d<f32>& point, f32 speed,
                                                               bool attract, bool affectX, bool affectY,
                                                               bool affectZ)
    : point(point), speed(speed), affectX(affectX), affectY(affectY), affectZ(affectZ), attract(attract)
{
}

void CFpsParticleAttractionAffector::affect(u32 lastTime, u32 now, CParticleArray& particles, u32 count)
{
    if (!m_called)
    {
        m_called = true;
        m_lastTime = now;
        return;
    }
    const f32 seconds = static_cast<f32>(now - m_lastTime) / 1000.0f;
    // The time moves on even while disabled, so enabling the affector again does not cause a jump
    // for the time spent off.
    m_lastTime = now;
    if (!m_enabled)
        return;

    count = std::min(count, particles.size());
    for (u32 i = 0; i < count; ++i)
    {
        SFpsParticle& particle = particles[i];
        vector3d<f32> step = point - particle.position;
        step.normalize();
        // The direction has unit length, so distance does not matter: speed 50 over 20 ms moves a
        // particle by 1 unit.
        step = step * seconds * speed;
        if (!attract)
            step = -step;
        // The axes are masked after normalising, so a disabled axis shortens the movement and the
        // others do not make up for it.
        if (affectX)
            particle.position.X += step.X;
        if (affectY)
            particle.position.Y += step.Y;
        if (affectZ)
            particle.position.Z += step.Z;
    }
}

void CFpsParticleAttractionAffector::Serialize(CMemoryStream& stream) const
{
    stream.Write(point);
    stream.WriteFloat(speed);
    WriteFlag(stream, attract);
    WriteFlag(stream, affectX);
    WriteFlag(stream, affectY);
    WriteFlag(stream, affectZ);
}

void CFpsParticleAttractionAffector::Deserialize(CMemoryStream& stream)
{
    stream.Read(point);
    speed = stream.ReadFloat();
    attract = ReadFlag(stream);
    affectX = ReadFlag(stream);
    affectY = ReadFlag(stream);
    affectZ = ReadFlag(stream);
}
