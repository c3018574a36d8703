#pragma once

#include "engine/video/SColor.h"
#include "game/fx/IFpsParticleAffector.h"

/// Pulls each particle's colour linearly toward a target colour over a window of its life.
class IFpsParticleFadeOutAffector : public IFpsParticleAffector
{
public:
    E_FPS_PARTICLE_AFFECTOR_TYPE getType() const override { return EFPAT_FADE_OUT; }

    virtual void setTargetColor(const vitrel::video::SColor& color) = 0;
    /// Window bounds as fractions of the particle's life.
    virtual void setStartTimePercent(vitrel::f32 fraction) = 0;
    virtual void setEndTimePercent(vitrel::f32 fraction) = 0;
    virtual const vitrel::video::SColor& getTargetColor() const = 0;
    virtual vitrel::f32 getStartTimePercent() const = 0;
    virtual vitrel::f32 getEndTimePercent() const = 0;
};
