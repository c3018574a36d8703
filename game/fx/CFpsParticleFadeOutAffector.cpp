/*
 * Blends particle colours toward a target across a time window. `affect` hands the shared window
 * walker three callbacks: one captures the starting colour, one sets the final colour, and one
 * mixes the two by a fraction. The stream methods save and restore the settings that drive this.
 */
#include "game/fx/CFpsParticleFadeOutAffector.h"

#include "engine/io/CMemoryStream.h"
#include "game/fx/FpsParticleTimeWindow.h"

#include <algorithm>

using namespace FpsParticleRecord;
using vitrel::f32;
using vitrel::u32;
using vitrel::video::SColor;

namespace
{

// Works in floats because `to - from` would wrap in u32 when a channel falls. From 200 to 100 at
// 0.25 gives 175; the result is truncated, so 12.5 becomes 12.
u32 Blend(u32 from, u32 to, f32 f)
{
    const f32 from_f = static_cast<f32>(from);
    const f32 value = from_f + f * (static_cast<f32>(to) - from_f);
    return static_cast<u32>(std::min(std::max(value, 0.0f), 255.0f));
}

} // namespace

CFpsParticleFadeOutAffector::CFpsParticleFadeOutAffector(const SColor& targetColor, f32 startTimePercent,
                                                         f32 endTimePercent)
    : targetColor(targetColor), startTimePercent(startTimePercent), endTimePercent(endTimePercent)
{
}

void CFpsParticleFadeOutAffector::affect(u32 lastTime, u32 now, CParticleArray& particles, u32 count)
{
    if (!m_enabled)
        return;
    const SColor target = targetColor;
    ForEachParticleInTimeWindow(
        lastTime, now, particles, count, startTimePercent, endTimePercent,
        [](SFpsParticle& p) { p.startColor = p.color; }, [target](SFpsParticle& p) { p.color = target; },
        [target](SFpsParticle& p, f32 f)
        {
            f = std::min(std::max(f, 0.0f), 1.0f);
            // Mixing from the captured colour, not the current one, keeps the fade linear instead
            // of compounding from call to call.
            const SColor& from = p.startColor;
            p.color = SColor(
                Blend(from.getRed(), target.getRed(), f), Blend(from.getGreen(), target.getGreen(), f),
                Blend(from.getBlue(), target.getBlue(), f), Blend(from.getAlpha(), target.getAlpha(), f));
        });
}

void CFpsParticleFadeOutAffector::Serialize(CMemoryStream& stream) const
{
    WriteColor(stream, targetColor);
    WritePercent(stream, startTimePercent);
    WritePercent(stream, endTimePercent);
}

void CFpsParticleFadeOutAffector::Deserialize(CMemoryStream& stream)
{
    targetColor = ReadColor(stream);
    startTimePercent = ReadPercent(stream);
    endTimePercent = ReadPercent(stream);
}
