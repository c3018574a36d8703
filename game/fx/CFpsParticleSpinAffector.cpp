/*
 * Rotates particle quads by a randomly drawn angle over a time window. The start callback draws
 * whole degrees, converts them to radians and saves the current angle. Within the window, the
 * angle is that saved value plus a fraction of the drawn spin, so it does not build on the
 * previous call's result.
 */
#include "game/fx/CFpsParticleSpinAffector.h"

#include "engine/core/vitrelMath.h"
#include "engine/io/CMemoryStream.h"
#include "game/fx/FpsParticleTimeWindow.h"

using namespace FpsParticleRecord;
using vitrel::f32;
using vitrel::s32;
using vitrel::s64;
using vitrel::u32;

CFpsParticleSpinAffector::CFpsParticleSpinAffector(s32 minSpin, s32 maxSpin, f32 startTimePercent,
                                                   f32 endTimePercent)
    : minSpin(minSpin), maxSpin(maxSpin), startTimePercent(startTimePercent), endTimePercent(endTimePercent)
{
}

void CFpsParticleSpinAffector::affect(u32 lastTime, u32 now, CParticleArray& particles, u32 count)
{
    if (!m_enabled)
        return;
    ForEachParticleInTimeWindow(
        lastTime, now, particles, count, startTimePercent, endTimePercent,
        [this](SFpsParticle& p)
        {
            s64 degrees = minSpin;
            // Widened before subtracting, because the gap between two s32 limits does not fit in
            // s32. Equal limits take no draw and give exactly `minSpin`; limits 0 and 90 give 0 to
            // 89, so the maximum itself is not reached.
            const s64 range = static_cast<s64>(maxSpin) - static_cast<s64>(minSpin);
            // The remainder keeps the sign of the draw, so a falling range turns the other way.
            if (range > 0)
                degrees += RandomMod(range);
            else if (range < 0)
                degrees -= RandomMod(range);
            // Limits are in degrees but the particle angles are in radians: 90 becomes about
            // 1.571.
            p.spinRange = static_cast<f32>(degrees) * vitrel::core::PI / 180.0f;
            p.spinStartAngle = p.spinAngle;
        },
        [](SFpsParticle& p) { p.spinAngle = p.spinRange; },
        [](SFpsParticle& p, f32 f) { p.spinAngle = p.spinStartAngle + f * p.spinRange; });
}

void CFpsParticleSpinAffector::Serialize(CMemoryStream& stream) const
{
    stream.WriteInt(minSpin);
    stream.WriteInt(maxSpin);
    WritePercent(stream, startTimePercent);
    WritePercent(stream, endTimePercent);
}

void CFpsParticleSpinAffector::Deserialize(CMemoryStream& stream)
{
    // Both limits are read back without ordering them, as a minimum above the maximum is a valid
    // setting.
    minSpin = stream.ReadInt();
    maxSpin = stream.ReadInt();
    startTimePercent = ReadPercent(stream);
    endTimePercent = ReadPercent(stream);
}
