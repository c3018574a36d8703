/*
 * Adds a target point, a toward-or-away switch and one flag per axis to the base affector
 * interface.
 */
#pragma once

#include "engine/core/vector3d.h"
#include "engine/ps/classic/IParticleAffector.h"

namespace vitrel
{
namespace scene
{

/// Moves particles toward or away from a point.
class IParticleAttractionAffector : public IParticleAffector
{
public:
    // `speed` has no accessor here; it is given to `createAttractionAffector`.
    virtual void setPoint(const core::vector3d<float>& point) = 0;
    virtual void setAttract(bool attract) = 0;
    // The three axis flags are set independently, so any combination can be chosen.
    virtual void setAffectX(bool affect) = 0;
    virtual void setAffectY(bool affect) = 0;
    virtual void setAffectZ(bool affect) = 0;
    virtual const core::vector3d<float>& getPoint() const = 0;
    virtual bool getAttract() const = 0;
    virtual bool getAffectX() const = 0;
    virtual bool getAffectY() const = 0;
    virtual bool getAffectZ() const = 0;
    int getType() const override { return 1; }
};

} // namespace scene
} // namespace vitrel
