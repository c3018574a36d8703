#pragma once

#include "engine/core/vitrelTypes.h"
#include "engine/io/IAttributeExchangingObject.h"

class CMemoryStream;
class CParticleArray;

/// Kinds of game particle affectors: what `getType` returns and the code a particle-system record
/// stores before each affector record.
enum E_FPS_PARTICLE_AFFECTOR_TYPE
{
    EFPAT_NONE = 0,
    EFPAT_ATTRACT = 1,
    EFPAT_FADE_OUT = 2,
    EFPAT_GRAVITY = 3,
    EFPAT_ROTATE = 4,
    EFPAT_SCALE = 5,
    EFPAT_SPIN = 6
};

/// Changes the particles of a game particle system once per update step. Reference-counted;
/// starts enabled. Main thread only.
class IFpsParticleAffector : public virtual vitrel::io::IAttributeExchangingObject
{
public:
    using vitrel::io::IAttributeExchangingObject::deserializeAttributes;

    /// Applies the affector to the first `count` particles of `particles` (at most its size), in
    /// list order, for the step from `lastTime` to `now` (ms). A disabled affector changes nothing.
    virtual void affect(vitrel::u32 lastTime, vitrel::u32 now, CParticleArray& particles,
                        vitrel::u32 count) = 0;
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool getEnabled() const { return m_enabled; }
    /// Affectors exchange no engine attributes: reads nothing and returns 0.
    virtual vitrel::s32 deserializeAttributes(vitrel::s32 startIndex, vitrel::io::IAttributes* in,
                                              vitrel::io::SAttributeReadWriteOptions* options = nullptr)
    {
        return 0;
    }
    virtual E_FPS_PARTICLE_AFFECTOR_TYPE getType() const = 0;
    /// Writes the affector's record (without its type code).
    virtual void Serialize(CMemoryStream& stream) const = 0;
    /// Reads the affector's record. A record cut short leaves the stream's error flag set and the
    /// missing fields zero.
    virtual void Deserialize(CMemoryStream& stream) = 0;

protected:
    bool m_enabled = true;
};
