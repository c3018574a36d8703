#pragma once

#include "engine/core/vector3d.h"
#include "game/fx/IFpsParticleAffector.h"

/// Turns particle positions about a pivot by a random angle per axis over a window of their life.
class IFpsParticleRotationAffector : public IFpsParticleAffector
{
public:
    E_FPS_PARTICLE_AFFECTOR_TYPE getType() const override { return EFPAT_ROTATE; }

    /// The pivot, relative to the node's emitter centre.
    virtual void setPivotPoint(const vitrel::core::vector3d<vitrel::f32>& point) = 0;
    /// Bounds of the angle per axis reached at the end of the window, degrees.
    virtual void setMinSpeed(const vitrel::core::vector3d<vitrel::f32>& speed) = 0;
    virtual void setMaxSpeed(const vitrel::core::vector3d<vitrel::f32>& speed) = 0;
    /// Window bounds as fractions of the particle's life.
    virtual void setStartTimePercent(vitrel::f32 fraction) = 0;
    virtual void setEndTimePercent(vitrel::f32 fraction) = 0;
    virtual const vitrel::core::vector3d<vitrel::f32>& getPivotPoint() const = 0;
    virtual const vitrel::core::vector3d<vitrel::f32>& getMinSpeed() const = 0;
    virtual const vitrel::core::vector3d<vitrel::f32>& getMaxSpeed() const = 0;
    virtual vitrel::f32 getStartTimePercent() const = 0;
    virtual vitrel::f32 getEndTimePercent() const = 0;
};
