/*
 * Keeps the ring's centre, radius and thickness, which emitt reads for each particle, so a setter
 * takes effect at the next emission.
 */
#pragma once

#include "engine/ps/classic/CParticleEmitterBase.h"
#include "engine/ps/classic/IParticleRingEmitter.h"

namespace vitrel
{
namespace scene
{

/// Emits from a horizontal ring within half the thickness on either side of the radius; its
/// spread turns about the centre.
class CParticleRingEmitter : public CParticleEmitterBase<IParticleRingEmitter>
{
public:
    CParticleRingEmitter(const core::vector3d<float>& center, float radius, float ringThickness,
                         const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                         std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                         const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                         std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees);

    // outArray is set only when an emission is due and then points at the base's buffer, which the
    // next emitting call clears and refills.
    std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) override;

    void setCenter(const core::vector3d<float>& center) override { m_center = center; }
    void setRadius(float radius) override { m_radius = radius; }
    void setRingThickness(float thickness) override { m_ringThickness = thickness; }
    const core::vector3d<float>& getCenter() const override { return m_center; }
    float getRadius() const override { return m_radius; }
    float getRingThickness() const override { return m_ringThickness; }

private:
    core::vector3d<float> m_center;
    float m_radius;
    // Full width of the band: with radius 5 and thickness 2, the distance added to both X and Z
    // lies between 4 and 6.
    float m_ringThickness;
};

} // namespace scene
} // namespace vitrel
