#pragma once

#include "engine/ps/classic/IParticleAffector.h"

namespace vitrel
{
namespace scene
{

/// Cycles a spin angle, one turn per period.
class IParticleSpinAffector : public IParticleAffector
{
public:
    virtual void setSpinTime(float time) = 0;
    virtual void setVariation(float variation) = 0;
    virtual float getSpinTime() const = 0;
    virtual float getVariation() const = 0;
    int getType() const override { return 6; }
};

} // namespace scene
} // namespace vitrel
