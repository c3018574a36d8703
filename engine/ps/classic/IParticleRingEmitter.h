#pragma once

#include "engine/ps/classic/IParticleEmitter.h"

namespace vitrel
{
namespace scene
{

/// Emits from a horizontal ring of some thickness.
class IParticleRingEmitter : public IParticleEmitter
{
public:
    virtual void setCenter(const core::vector3d<float>& center) = 0;
    virtual void setRadius(float radius) = 0;
    virtual void setRingThickness(float thickness) = 0;
    virtual const core::vector3d<float>& getCenter() const = 0;
    virtual float getRadius() const = 0;
    virtual float getRingThickness() const = 0;
    int getType() const override { return 5; }
};

} // namespace scene
} // namespace vitrel
