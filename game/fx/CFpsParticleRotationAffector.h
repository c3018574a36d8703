#pragma once

#include "game/fx/IFpsParticleRotationAffector.h"

class IFpsParticleSystemSceneNode;
struct SFpsParticle;

/// Turns each particle's position about the pivot (the pivot point plus the centre of the node's
/// emitter) by angles that grow linearly over the window to a per-particle target drawn when the
/// window begins. Positions only: velocities are not turned. Its first call only records the
/// time.
class CFpsParticleRotationAffector : public IFpsParticleRotationAffector
{
public:
    /// `node` is not referenced; it must outlive the affector or be null (then the pivot is the
    /// pivot point alone).
    CFpsParticleRotationAffector(IFpsParticleSystemSceneNode* node,
                                 const vitrel::core::vector3d<vitrel::f32>& minSpeed,
                                 const vitrel::core::vector3d<vitrel::f32>& maxSpeed,
                                 const vitrel::core::vector3d<vitrel::f32>& pivotPoint,
                                 vitrel::f32 startTimePercent, vitrel::f32 endTimePercent);

    void affect(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles, vitrel::u32 count) override;

    void setPivotPoint(const vitrel::core::vector3d<vitrel::f32>& point) override { pivotPoint = point; }
    void setMinSpeed(const vitrel::core::vector3d<vitrel::f32>& speed) override { minSpeed = speed; }
    void setMaxSpeed(const vitrel::core::vector3d<vitrel::f32>& speed) override { maxSpeed = speed; }
    void setStartTimePercent(vitrel::f32 fraction) override { startTimePercent = fraction; }
    void setEndTimePercent(vitrel::f32 fraction) override { endTimePercent = fraction; }
    const vitrel::core::vector3d<vitrel::f32>& getPivotPoint() const override { return pivotPoint; }
    const vitrel::core::vector3d<vitrel::f32>& getMinSpeed() const override { return minSpeed; }
    const vitrel::core::vector3d<vitrel::f32>& getMaxSpeed() const override { return maxSpeed; }
    vitrel::f32 getStartTimePercent() const override { return startTimePercent; }
    vitrel::f32 getEndTimePercent() const override { return endTimePercent; }

    /// Pivot point, minimum speed and maximum speed (three floats each), start and end percent
    /// (s32): 44 bytes.
    void Serialize(CMemoryStream& stream) const override;
    void Deserialize(CMemoryStream& stream) override;

private:
    /// Draws the particle's target angles when its window begins.
    void startWindow(SFpsParticle& particle) const;

    IFpsParticleSystemSceneNode* m_node;
    vitrel::core::vector3d<vitrel::f32> pivotPoint;
    vitrel::core::vector3d<vitrel::f32> minSpeed;
    vitrel::core::vector3d<vitrel::f32> maxSpeed;
    vitrel::f32 startTimePercent;
    vitrel::f32 endTimePercent;
    /// Time of the previous call in ms; 0 until the first call.
    vitrel::u32 m_lastTime = 0;
    /// Set by the first call, which only records the time (a first call at 0 ms included).
    bool m_called = false;
};
