/*
 * Grows or shrinks particles toward a target size over a time window. The start callback stores
 * the current size and the signed distance to the target, after an optional random factor. The
 * other two callbacks use only those stored values, so changing the target does not affect a
 * particle whose window has begun.
 */
#include "game/fx/CFpsParticleSizeAffector.h"

#include "engine/io/CMemoryStream.h"
#include "game/fx/FpsParticleTimeWindow.h"

using namespace FpsParticleRecord;
using vitrel::f32;
using vitrel::s32;
using vitrel::s64;
using vitrel::u32;

CFpsParticleSizeAffector::CFpsParticleSizeAffector(f32 targetWidth, f32 targetHeight, u32 variation,
                                                   f32 startTimePercent, f32 endTimePercent)
    : targetWidth(targetWidth), targetHeight(targetHeight), variation(static_cast<s32>(variation)),
      startTimePercent(startTimePercent), endTimePercent(endTimePercent)
{
}

void CFpsParticleSizeAffector::affect(u32 lastTime, u32 now, CParticleArray& particles, u32 count)
{
    if (!m_enabled)
        return;
    ForEachParticleInTimeWindow(
        lastTime, now, particles, count, startTimePercent, endTimePercent,
        [this](SFpsParticle& p)
        {
            p.startSize = p.size;
            f32 factor = 1.0f;
            if (variation > 0)
            {
                // A variation of 20 draws from -20 to 19, giving a factor from 0.80 to 1.19.
                // Doubling in s64 keeps a large variation from overflowing s32.
                const s64 v = RandomMod(2 * static_cast<s64>(variation)) - variation;
                factor += static_cast<f32>(v) * 0.01f;
            }
            // For a start width of 10, a target of 20 and a factor of 1.1, the distance is 12, so
            // half way through the window the width is 16.
            p.sizeRange.Width = targetWidth * factor - p.startSize.Width;
            p.sizeRange.Height = targetHeight * factor - p.startSize.Height;
        },
        [](SFpsParticle& p)
        {
            p.size.Width = p.startSize.Width + p.sizeRange.Width;
            p.size.Height = p.startSize.Height + p.sizeRange.Height;
        },
        [](SFpsParticle& p, f32 f)
        {
            p.size.Width = p.startSize.Width + f * p.sizeRange.Width;
            p.size.Height = p.startSize.Height + f * p.sizeRange.Height;
        });
}

void CFpsParticleSizeAffector::Serialize(CMemoryStream& stream) const
{
    stream.WriteFloat(targetWidth);
    stream.WriteFloat(targetHeight);
    stream.WriteInt(variation);
    WritePercent(stream, startTimePercent);
    WritePercent(stream, endTimePercent);
}

void CFpsParticleSizeAffector::Deserialize(CMemoryStream& stream)
{
    // Fields carry no tags, so the read order must match `Serialize`.
    targetWidth = stream.ReadFloat();
    targetHeight = stream.ReadFloat();
    variation = stream.ReadInt();
    startTimePercent = ReadPercent(stream);
    endTimePercent = ReadPercent(stream);
}
