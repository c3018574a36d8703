#pragma once

#include "engine/ps/classic/IParticleAttractionAffector.h"

namespace vitrel
{
namespace scene
{

/// Moves positions toward the point (away when not attracting) at `speed` units per second, on
/// the chosen axes. The first call only starts its clock.
class CParticleAttractionAffector : public IParticleAttractionAffector
{
public:
    CParticleAttractionAffector(const core::vector3d<float>& point, float speed, bool attract, bool affectX,
                                bool affectY, bool affectZ);

    void affect(std::uint32_t now, SParticle* particles, std::uint32_t count) override;

    void setPoint(const core::vector3d<float>& point) override { m_point = point; }
    void setAttract(bool attract) override { m_attract = attract; }
    void setAffectX(bool affect) override { m_affectX = affect; }
    void setAffectY(bool affect) override { m_affectY = affect; }
    void setAffectZ(bool affect) override { m_affectZ = affect; }
    const core::vector3d<float>& getPoint() const override { return m_point; }
    bool getAttract() const override { return m_attract; }
    bool getAffectX() const override { return m_affectX; }
    bool getAffectY() const override { return m_affectY; }
    bool getAffectZ() const override { return m_affectZ; }
    virtual void setSpeed(float speed) { m_speed = speed; }
    virtual float getSpeed() const { return m_speed; }

private:
    core::vector3d<float> m_point;
    float m_speed;
    bool m_affectX;
    bool m_affectY;
    bool m_affectZ;
    bool m_attract;
    std::uint32_t m_lastTime = 0;
};

} // namespace scene
} // namespace vitrel
