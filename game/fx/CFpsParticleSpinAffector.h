#pragma once

#include "game/fx/IFpsParticleSpinAffector.h"

/// Draws each particle's spin when its window begins (from the minimum toward the maximum, a
/// whole number of degrees) and turns `spinAngle` through it over the window, in radians.
class CFpsParticleSpinAffector : public IFpsParticleSpinAffector
{
public:
    CFpsParticleSpinAffector(vitrel::s32 minSpin, vitrel::s32 maxSpin, vitrel::f32 startTimePercent,
                             vitrel::f32 endTimePercent);

    void affect(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles, vitrel::u32 count) override;

    void setMinSpin(vitrel::s32 degrees) override { minSpin = degrees; }
    void setMaxSpin(vitrel::s32 degrees) override { maxSpin = degrees; }
    void setStartTimePercent(vitrel::f32 fraction) override { startTimePercent = fraction; }
    void setEndTimePercent(vitrel::f32 fraction) override { endTimePercent = fraction; }
    vitrel::s32 getMinSpin() const override { return minSpin; }
    vitrel::s32 getMaxSpin() const override { return maxSpin; }
    vitrel::f32 getStartTimePercent() const override { return startTimePercent; }
    vitrel::f32 getEndTimePercent() const override { return endTimePercent; }

    /// Minimum and maximum spin, start and end percent (s32 each): 16 bytes.
    void Serialize(CMemoryStream& stream) const override;
    void Deserialize(CMemoryStream& stream) override;

private:
    vitrel::s32 minSpin;
    vitrel::s32 maxSpin;
    vitrel::f32 startTimePercent;
    vitrel::f32 endTimePercent;
};
