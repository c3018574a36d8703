#pragma once

#include "game/fx/IFpsParticleFadeOutAffector.h"

/// Fades the colour from what it was when the window began (captured as `startColor`) to the
/// target colour, all four channels.
class CFpsParticleFadeOutAffector : public IFpsParticleFadeOutAffector
{
public:
    CFpsParticleFadeOutAffector(const vitrel::video::SColor& targetColor, vitrel::f32 startTimePercent,
                                vitrel::f32 endTimePercent);

    void affect(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles, vitrel::u32 count) override;

    void setTargetColor(const vitrel::video::SColor& color) override { targetColor = color; }
    void setStartTimePercent(vitrel::f32 fraction) override { startTimePercent = fraction; }
    void setEndTimePercent(vitrel::f32 fraction) override { endTimePercent = fraction; }
    const vitrel::video::SColor& getTargetColor() const override { return targetColor; }
    vitrel::f32 getStartTimePercent() const override { return startTimePercent; }
    vitrel::f32 getEndTimePercent() const override { return endTimePercent; }

    /// Target colour (packed ARGB), start and end percent (whole s32): 12 bytes.
    void Serialize(CMemoryStream& stream) const override;
    void Deserialize(CMemoryStream& stream) override;

private:
    vitrel::video::SColor targetColor;
    vitrel::f32 startTimePercent;
    vitrel::f32 endTimePercent;
};
