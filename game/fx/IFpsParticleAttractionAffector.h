#pragma once

#include "engine/core/vector3d.h"
#include "game/fx/IFpsParticleAffector.h"

/// Pulls particles toward a point, or pushes them away, at a fixed speed, on chosen axes.
class IFpsParticleAttractionAffector : public IFpsParticleAffector
{
public:
    E_FPS_PARTICLE_AFFECTOR_TYPE getType() const override { return EFPAT_ATTRACT; }

    /// The point, in the particles' space (world space for global particles).
    virtual void setPoint(const vitrel::core::vector3d<vitrel::f32>& point) = 0;
    /// True pulls toward the point, false pushes away.
    virtual void setAttract(bool attract) = 0;
    virtual void setAffectX(bool affect) = 0;
    virtual void setAffectY(bool affect) = 0;
    virtual void setAffectZ(bool affect) = 0;
    virtual const vitrel::core::vector3d<vitrel::f32>& getPoint() const = 0;
    virtual bool getAttract() const = 0;
    virtual bool getAffectX() const = 0;
    virtual bool getAffectY() const = 0;
    virtual bool getAffectZ() const = 0;
    /// Units per second.
    virtual void setSpeed(vitrel::f32 speed) = 0;
    virtual vitrel::f32 getSpeed() const = 0;
};
