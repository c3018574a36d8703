#pragma once

#include "game/fx/IFpsParticleSizeAffector.h"

/// Blends the size from what it was when the window began to the target size; with a variation,
/// each particle draws one factor for both its target width and height.
class CFpsParticleSizeAffector : public IFpsParticleSizeAffector
{
public:
    CFpsParticleSizeAffector(vitrel::f32 targetWidth, vitrel::f32 targetHeight, vitrel::u32 variation,
                             vitrel::f32 startTimePercent, vitrel::f32 endTimePercent);

    void affect(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles, vitrel::u32 count) override;

    void setTargetWidth(vitrel::f32 width) override { targetWidth = width; }
    void setTargetHeight(vitrel::f32 height) override { targetHeight = height; }
    void setVariation(vitrel::s32 percent) override { variation = percent; }
    void setStartTimePercent(vitrel::f32 fraction) override { startTimePercent = fraction; }
    void setEndTimePercent(vitrel::f32 fraction) override { endTimePercent = fraction; }
    vitrel::f32 getTargetWidth() const override { return targetWidth; }
    vitrel::f32 getTargetHeight() const override { return targetHeight; }
    vitrel::s32 getVariation() const override { return variation; }
    vitrel::f32 getStartTimePercent() const override { return startTimePercent; }
    vitrel::f32 getEndTimePercent() const override { return endTimePercent; }

    /// Target width and height (floats), variation, start and end percent (s32): 20 bytes.
    void Serialize(CMemoryStream& stream) const override;
    void Deserialize(CMemoryStream& stream) override;

private:
    vitrel::f32 targetWidth;
    vitrel::f32 targetHeight;
    vitrel::s32 variation;
    vitrel::f32 startTimePercent;
    vitrel::f32 endTimePercent;
};
