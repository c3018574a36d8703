/*
 * Adds a target size, a variation and two time windows to the base affector interface.
 */
#pragma once

#include "engine/ps/classic/IParticleAffector.h"

namespace vitrel
{
namespace scene
{

/// Sets a size with grow-in and fade-out windows.
class IParticleSizeAffector : public IParticleAffector
{
public:
    virtual void setTargetSize(float size) = 0;
    virtual void setVariation(float variation) = 0;
    // Both window setters take floats, whereas `createSizeAffector` takes the same times as
    // unsigned integers.
    virtual void setGrowForTime(float time) = 0;
    virtual void setFadeForTime(float time) = 0;
    virtual float getTargetSize() const = 0;
    virtual float getVariation() const = 0;
    virtual float getGrowForTime() const = 0;
    virtual float getFadeForTime() const = 0;
    int getType() const override { return 5; }
};

} // namespace scene
} // namespace vitrel
