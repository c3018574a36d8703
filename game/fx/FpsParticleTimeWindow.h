#pragma once

#include "engine/core/vitrelTypes.h"
#include "game/fx/CParticleArray.h"
#include "game/fx/FpsParticleRecord.h"

#include <algorithm>

/// The window of a particle's life in which a windowed affector works, from `startTimePercent` to
/// `endTimePercent` of the way from its start time to its end time, and the rules that decide, for
/// a step from `lastTime` to `now`, whether the window starts, ends or runs:
/// - a window that has not begun (t1 > now) or that ended before the step (lastTime ≥ t2 and
///   now > t2) leaves the particle alone;
/// - a window that begins in this step (lastTime < t1, or now = t1) runs `start` first;
/// - an empty window (t1 = t2) then runs `end`; a proper one runs `interpolate` with the fraction
///   f = (min(now, t2) − t1) / (t2 − t1); an inverted one (t1 > t2) does nothing more.
/// Each callable takes the particle (`interpolate` also f). The first `count` particles of the
/// list are visited, never more than it holds.
template <class Start, class End, class Interpolate>
void ForEachParticleInTimeWindow(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles,
                                 vitrel::u32 count, vitrel::f32 startTimePercent, vitrel::f32 endTimePercent,
                                 Start start, End end, Interpolate interpolate)
{
    using vitrel::f32;
    using vitrel::u32;
    count = std::min(count, particles.size());
    for (u32 i = 0; i < count; ++i)
    {
        SFpsParticle& particle = particles[i];
        // Computed in floats from the times, truncated back to whole ms.
        const f32 s = static_cast<f32>(particle.startTime);
        const f32 life = static_cast<f32>(particle.endTime) - s;
        const u32 t1 = FpsParticleRecord::SaturateToU32(s + life * startTimePercent);
        const u32 t2 = FpsParticleRecord::SaturateToU32(s + life * endTimePercent);

        if (t1 > now)
            continue;
        if (lastTime >= t2 && now > t2)
            continue;
        if (lastTime < t1 || now == t1)
            start(particle);
        if (t1 == t2)
            end(particle);
        else if (t1 < t2)
            interpolate(particle, static_cast<f32>(std::min(now, t2) - t1) / static_cast<f32>(t2 - t1));
    }
}
