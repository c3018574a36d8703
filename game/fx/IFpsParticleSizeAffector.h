#pragma once

#include "game/fx/IFpsParticleAffector.h"

/// Grows or shrinks each particle's quad linearly to a target size over a window of its life.
class IFpsParticleSizeAffector : public IFpsParticleAffector
{
public:
    E_FPS_PARTICLE_AFFECTOR_TYPE getType() const override { return EFPAT_SCALE; }

    virtual void setTargetWidth(vitrel::f32 width) = 0;
    virtual void setTargetHeight(vitrel::f32 height) = 0;
    /// Percent by which each particle's target may differ, drawn from −value to value − 1.
    virtual void setVariation(vitrel::s32 percent) = 0;
    /// Window bounds as fractions of the particle's life.
    virtual void setStartTimePercent(vitrel::f32 fraction) = 0;
    virtual void setEndTimePercent(vitrel::f32 fraction) = 0;
    virtual vitrel::f32 getTargetWidth() const = 0;
    virtual vitrel::f32 getTargetHeight() const = 0;
    virtual vitrel::s32 getVariation() const = 0;
    virtual vitrel::f32 getStartTimePercent() const = 0;
    virtual vitrel::f32 getEndTimePercent() const = 0;
};
