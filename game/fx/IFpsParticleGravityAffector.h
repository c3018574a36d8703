#pragma once

#include "engine/core/vector3d.h"
#include "game/fx/IFpsParticleAffector.h"

/// Moves each particle's velocity linearly to a gravity velocity over a window of its life.
class IFpsParticleGravityAffector : public IFpsParticleAffector
{
public:
    E_FPS_PARTICLE_AFFECTOR_TYPE getType() const override { return EFPAT_GRAVITY; }

    /// Window bounds as fractions of the particle's life.
    virtual void setStartTimePercent(vitrel::f32 fraction) = 0;
    virtual void setEndTimePercent(vitrel::f32 fraction) = 0;
    /// The velocity reached at the end of the window, per ms.
    virtual void setGravity(const vitrel::core::vector3d<vitrel::f32>& gravity) = 0;
    virtual vitrel::f32 getStartTimePercent() const = 0;
    virtual vitrel::f32 getEndTimePercent() const = 0;
    virtual const vitrel::core::vector3d<vitrel::f32>& getGravity() const = 0;
};
