#pragma once

#include "engine/core/vector3d.h"
#include "engine/ps/classic/IParticleAffector.h"

namespace vitrel
{
namespace scene
{

/// Blends the velocity from a gravity vector at birth to the start velocity.
class IParticleGravityAffector : public IParticleAffector
{
public:
    virtual void setTimeForceLost(float time) = 0;
    virtual void setGravity(const core::vector3d<float>& gravity) = 0;
    virtual float getTimeForceLost() const = 0;
    virtual const core::vector3d<float>& getGravity() const = 0;
    int getType() const override { return 3; }
};

} // namespace scene
} // namespace vitrel
