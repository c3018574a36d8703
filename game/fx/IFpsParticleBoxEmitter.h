#pragma once

#include "engine/core/aabbox3d.h"
#include "game/fx/IFpsParticleEmitter.h"

/// An emitter that creates particles at random points of an axis-aligned box.
class IFpsParticleBoxEmitter : public IFpsParticleEmitter
{
public:
    E_FPS_PARTICLE_EMITTER_TYPE getType() const override { return EFPET_BOX; }

    /// The emission volume, in node space.
    virtual void setBox(const vitrel::core::aabbox3d<vitrel::f32>& box) = 0;
    virtual const vitrel::core::aabbox3d<vitrel::f32>& getBox() const = 0;
};
