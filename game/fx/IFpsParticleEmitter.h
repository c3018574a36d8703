#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelTypes.h"
#include "engine/io/IAttributeExchangingObject.h"
#include "engine/video/SColor.h"

class CMemoryStream;
class CParticleArray;

/// Kinds of game particle emitters, as `getType` reports them and particle-system records store
/// them.
enum E_FPS_PARTICLE_EMITTER_TYPE
{
    EFPET_BOX = 0
};

/// The emitter of a game particle system: creates the particles due at each update step in the
/// system's list. Reference-counted; main thread only.
class IFpsParticleEmitter : public virtual vitrel::io::IAttributeExchangingObject
{
public:
    using vitrel::io::IAttributeExchangingObject::deserializeAttributes;

    /// Emits the particles due after `timeSinceLastCall` more ms, at time `now` (ms), into
    /// `particles`; returns how many. `orientation` is the driver's effective screen orientation
    /// (0 to 3 for 0, 90, 180 and 270 degrees); emitters may ignore it.
    virtual vitrel::u32 emitt(vitrel::u32 now, vitrel::u32 timeSinceLastCall, CParticleArray& particles,
                              vitrel::s32 orientation) = 0;

    /// Velocity of a new particle before its spread, per ms.
    virtual void setDirection(const vitrel::core::vector3d<vitrel::f32>& direction) = 0;
    virtual void setMinParticlesPerSecond(vitrel::u32 count) = 0;
    virtual void setMaxParticlesPerSecond(vitrel::u32 count) = 0;
    virtual void setMinStartColor(const vitrel::video::SColor& color) = 0;
    virtual void setMaxStartColor(const vitrel::video::SColor& color) = 0;
    virtual const vitrel::core::vector3d<vitrel::f32>& getDirection() const = 0;
    virtual vitrel::u32 getMinParticlesPerSecond() const = 0;
    virtual vitrel::u32 getMaxParticlesPerSecond() const = 0;
    virtual const vitrel::video::SColor& getMinStartColor() const = 0;
    virtual const vitrel::video::SColor& getMaxStartColor() const = 0;
    /// Spreads of the direction in the XY, YZ and XZ planes, whole degrees.
    virtual void setMaxAngleDegreesXY(vitrel::s32 degrees) = 0;
    virtual void setMaxAngleDegreesYZ(vitrel::s32 degrees) = 0;
    virtual void setMaxAngleDegreesXZ(vitrel::s32 degrees) = 0;
    /// Bounds of the fixed quad rotation of a new particle, degrees.
    virtual void setInitialRotMin(vitrel::s32 degrees) = 0;
    virtual void setInitialRotMax(vitrel::s32 degrees) = 0;
    virtual vitrel::s32 getMaxAngleDegreesXY() const = 0;
    virtual vitrel::s32 getMaxAngleDegreesYZ() const = 0;
    virtual vitrel::s32 getMaxAngleDegreesXZ() const = 0;
    virtual vitrel::s32 getInitialRotMin() const = 0;
    virtual vitrel::s32 getInitialRotMax() const = 0;
    /// The centre of the emission volume, in node space.
    virtual vitrel::core::vector3d<vitrel::f32> getCenter() const = 0;

    /// Emitters exchange no engine attributes: reads nothing and returns 0.
    virtual vitrel::s32 deserializeAttributes(vitrel::s32 startIndex, vitrel::io::IAttributes* in,
                                              vitrel::io::SAttributeReadWriteOptions* options = nullptr)
    {
        return 0;
    }
    virtual E_FPS_PARTICLE_EMITTER_TYPE getType() const { return EFPET_BOX; }
    /// Forgets the time accumulated towards the next emission.
    virtual void Reset() {}
    /// Writes the emitter's record.
    virtual void Serialize(CMemoryStream& stream) const = 0;
    /// Reads the emitter's record. A record cut short leaves the stream's error flag set and the
    /// missing fields zero.
    virtual void Deserialize(CMemoryStream& stream) = 0;
};
