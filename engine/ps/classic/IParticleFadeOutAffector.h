#pragma once

#include "engine/ps/classic/IParticleAffector.h"
#include "engine/video/SColor.h"

namespace vitrel
{
namespace scene
{

/// Blends the colour toward a target near the end of life.
class IParticleFadeOutAffector : public IParticleAffector
{
public:
    virtual void setTargetColor(const video::SColor& color) = 0;
    virtual void setFadeOutTime(float time) = 0;
    virtual const video::SColor& getTargetColor() const = 0;
    virtual float getFadeOutTime() const = 0;
    int getType() const override { return 2; }
};

} // namespace scene
} // namespace vitrel
