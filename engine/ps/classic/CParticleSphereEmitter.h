/*
 * Declares an emitter that adds a centre and a radius to the settings held by
 * CParticleEmitterBase, which is instantiated over the sphere interface. A changed centre or
 * radius applies from the next emitt, which reads both fields as it places particles.
 */
#pragma once

#include "engine/ps/classic/CParticleEmitterBase.h"
#include "engine/ps/classic/IParticleSphereEmitter.h"

namespace vitrel
{
namespace scene
{

/// Emits from random points at d·√3 from the centre, d drawn below the radius.
class CParticleSphereEmitter : public CParticleEmitterBase<IParticleSphereEmitter>
{
public:
    CParticleSphereEmitter(const core::vector3d<float>& center, float radius,
                           const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                           std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                           const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                           std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees);

    // Returns the number of new particles and points `outArray` at them.
    std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) override;

    void setCenter(const core::vector3d<float>& center) override { m_center = center; }
    void setRadius(float radius) override { m_radius = radius; }
    const core::vector3d<float>& getCenter() const override { return m_center; }
    float getRadius() const override { return m_radius; }

private:
    core::vector3d<float> m_center;
    // Bounds the draw of d, which is one component of the offset and not its length.
    float m_radius;
};

} // namespace scene
} // namespace vitrel
