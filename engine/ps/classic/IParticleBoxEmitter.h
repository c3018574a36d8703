#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/ps/classic/IParticleEmitter.h"

namespace vitrel
{
namespace scene
{

/// Emits from random points inside a box.
class IParticleBoxEmitter : public IParticleEmitter
{
public:
    virtual void setBox(const core::aabbox3d<float>& box) = 0;
    virtual const core::aabbox3d<float>& getBox() const = 0;
    int getType() const override { return 2; }
};

} // namespace scene
} // namespace vitrel
