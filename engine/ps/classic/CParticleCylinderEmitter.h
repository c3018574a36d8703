/*
 * Holds the geometry of the cylinder shape next to the rates, colours and life times kept in the
 * base's m_settings. The setters store values as given, and emitt reads them afresh for each
 * particle it places.
 */
#pragma once

#include "engine/ps/classic/CParticleEmitterBase.h"
#include "engine/ps/classic/IParticleCylinderEmitter.h"

namespace vitrel
{
namespace scene
{

/// Emits from a horizontal ring about the centre (at d·√2 from the vertical line through it),
/// shifted by the normal times a random length; outline only emits at the radius itself.
class CParticleCylinderEmitter : public CParticleEmitterBase<IParticleCylinderEmitter>
{
public:
    CParticleCylinderEmitter(const core::vector3d<float>& center, float radius,
                             const core::vector3d<float>& normal, float length, bool outlineOnly,
                             const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                             std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                             const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                             std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees);

    // Returns the number of particles and points outArray at the emitter's own buffer, which the
    // next emitting call clears, so the caller must take what it needs first. When nothing is due
    // it returns 0 and leaves outArray untouched.
    std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) override;

    void setCenter(const core::vector3d<float>& center) override { m_center = center; }
    void setNormal(const core::vector3d<float>& normal) override { m_normal = normal; }
    void setRadius(float radius) override { m_radius = radius; }
    void setLength(float length) override { m_length = length; }
    void setOutlineOnly(bool outlineOnly) override { m_outlineOnly = outlineOnly; }
    // A reference to the member, so it shows later setCenter calls.
    const core::vector3d<float>& getCenter() const override { return m_center; }
    const core::vector3d<float>& getNormal() const override { return m_normal; }
    float getRadius() const override { return m_radius; }
    float getLength() const override { return m_length; }
    bool getOutlineOnly() const override { return m_outlineOnly; }

private:
    core::vector3d<float> m_center;
    float m_radius;
    core::vector3d<float> m_normal;
    // Passed to the draw in thousandths: 2.5 becomes 2500.
    float m_length;
    // When set, no distance is drawn, so each particle takes one draw step fewer.
    bool m_outlineOnly;
};

} // namespace scene
} // namespace vitrel
