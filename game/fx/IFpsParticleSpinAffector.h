#pragma once

#include "game/fx/IFpsParticleAffector.h"

/// Spins each particle's quad about the view axis by a random whole number of degrees over a
/// window of its life.
class IFpsParticleSpinAffector : public IFpsParticleAffector
{
public:
    E_FPS_PARTICLE_AFFECTOR_TYPE getType() const override { return EFPAT_SPIN; }

    /// Bounds of the spin added over the window, whole degrees.
    virtual void setMinSpin(vitrel::s32 degrees) = 0;
    virtual void setMaxSpin(vitrel::s32 degrees) = 0;
    /// Window bounds as fractions of the particle's life.
    virtual void setStartTimePercent(vitrel::f32 fraction) = 0;
    virtual void setEndTimePercent(vitrel::f32 fraction) = 0;
    virtual vitrel::s32 getMinSpin() const = 0;
    virtual vitrel::s32 getMaxSpin() const = 0;
    virtual vitrel::f32 getStartTimePercent() const = 0;
    virtual vitrel::f32 getEndTimePercent() const = 0;
};
