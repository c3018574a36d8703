#pragma once

#include "game/fx/IFpsParticleAttractionAffector.h"

/// Moves each particle along the unit vector to the point by speed × the seconds since its
/// previous call (away from the point when not attracting), on the enabled axes only. It has no
/// time window; its first call only records the time.
class CFpsParticleAttractionAffector : public IFpsParticleAttractionAffector
{
public:
    CFpsParticleAttractionAffector(const vitrel::core::vector3d<vitrel::f32>& point, vitrel::f32 speed,
                                   bool attract, bool affectX, bool affectY, bool affectZ);

    void affect(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles, vitrel::u32 count) override;

    void setPoint(const vitrel::core::vector3d<vitrel::f32>& newPoint) override { point = newPoint; }
    void setAttract(bool value) override { attract = value; }
    void setAffectX(bool affect) override { affectX = affect; }
    void setAffectY(bool affect) override { affectY = affect; }
    void setAffectZ(bool affect) override { affectZ = affect; }
    const vitrel::core::vector3d<vitrel::f32>& getPoint() const override { return point; }
    bool getAttract() const override { return attract; }
    bool getAffectX() const override { return affectX; }
    bool getAffectY() const override { return affectY; }
    bool getAffectZ() const override { return affectZ; }
    void setSpeed(vitrel::f32 value) override { speed = value; }
    vitrel::f32 getSpeed() const override { return speed; }

    /// Point X, Y, Z and speed (floats), then the attract and affect X, Y, Z flags (a byte each):
    /// 20 bytes.
    void Serialize(CMemoryStream& stream) const override;
    void Deserialize(CMemoryStream& stream) override;

private:
    vitrel::core::vector3d<vitrel::f32> point;
    vitrel::f32 speed;
    bool affectX;
    bool affectY;
    bool affectZ;
    bool attract;
    /// Time of the previous call in ms; 0 until the first call.
    vitrel::u32 m_lastTime = 0;
    /// Set by the first call, which only records the time (a first call at 0 ms included).
    bool m_called = false;
};
