/*
 * Extends the base emitter interface with the ring's placement, its extent along the normal and an
 * outline switch.
 */
#pragma once

#include "engine/ps/classic/IParticleEmitter.h"

namespace vitrel
{
namespace scene
{

/// Emits from a horizontal ring shifted along a normal.
class IParticleCylinderEmitter : public IParticleEmitter
{
public:
    virtual void setCenter(const core::vector3d<float>& center) = 0;
    // This is separate from the inherited `setDirection`, which takes the same vector type.
    virtual void setNormal(const core::vector3d<float>& normal) = 0;
    virtual void setRadius(float radius) = 0;
    virtual void setLength(float length) = 0;
    virtual void setOutlineOnly(bool outlineOnly) = 0;
    virtual const core::vector3d<float>& getCenter() const = 0;
    virtual const core::vector3d<float>& getNormal() const = 0;
    virtual float getRadius() const = 0;
    virtual float getLength() const = 0;
    virtual bool getOutlineOnly() const = 0;
    // Must match this kind's position in `ParticleEmitterTypeNames`.
    int getType() const override { return 3; }
};

} // namespace scene
} // namespace vitrel
