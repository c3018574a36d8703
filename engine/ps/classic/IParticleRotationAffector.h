/*
 * Adds a pivot and a speed vector to the base affector interface.
 */
#pragma once

#include "engine/core/vector3d.h"
#include "engine/ps/classic/IParticleAffector.h"

namespace vitrel
{
namespace scene
{

/// Turns positions about a pivot.
class IParticleRotationAffector : public IParticleAffector
{
public:
    virtual void setPivotPoint(const core::vector3d<float>& point) = 0;
    // The speed is a vector, so each axis has its own rate, and sign can differ between axes.
    virtual void setSpeed(const core::vector3d<float>& speed) = 0;
    virtual const core::vector3d<float>& getPivotPoint() const = 0;
    virtual const core::vector3d<float>& getSpeed() const = 0;
    int getType() const override { return 4; }
};

} // namespace scene
} // namespace vitrel
