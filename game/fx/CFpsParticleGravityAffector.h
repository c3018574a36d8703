#pragma once

#include "game/fx/IFpsParticleGravityAffector.h"

/// Blends the velocity from what it was when the window began (captured as `startVelocity`) to the
/// gravity velocity; at the end of the window the particle moves with exactly that velocity.
class CFpsParticleGravityAffector : public IFpsParticleGravityAffector
{
public:
    CFpsParticleGravityAffector(const vitrel::core::vector3d<vitrel::f32>& gravity,
                                vitrel::f32 startTimePercent, vitrel::f32 endTimePercent);

    void affect(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles, vitrel::u32 count) override;

    void setStartTimePercent(vitrel::f32 fraction) override { startTimePercent = fraction; }
    void setEndTimePercent(vitrel::f32 fraction) override { endTimePercent = fraction; }
    void setGravity(const vitrel::core::vector3d<vitrel::f32>& value) override { gravity = value; }
    vitrel::f32 getStartTimePercent() const override { return startTimePercent; }
    vitrel::f32 getEndTimePercent() const override { return endTimePercent; }
    const vitrel::core::vector3d<vitrel::f32>& getGravity() const override { return gravity; }

    /// Gravity X, Y, Z (floats), start and end percent (whole s32): 20 bytes.
    void Serialize(CMemoryStream& stream) const override;
    void Deserialize(CMemoryStream& stream) override;

private:
    vitrel::core::vector3d<vitrel::f32> gravity;
    vitrel::f32 startTimePercent;
    vitrel::f32 endTimePercent;
};
