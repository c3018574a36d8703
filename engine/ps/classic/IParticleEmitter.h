#pragma once

#include "engine/core/vector3d.h"
#include "engine/io/IAttributeExchangingObject.h"
#include "engine/ps/classic/SParticle.h"
#include "engine/video/SColor.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// Makes the new particles of a classic particle-system node. Reference-counted; the node
/// copies the records `emitt` hands out at once.
class IParticleEmitter : public virtual io::IAttributeExchangingObject
{
public:
    ~IParticleEmitter() override = default;

    /// Accumulates `timeSinceLastCall`; when a particle is due, points `outArray` at the new
    /// records (valid until the next emitting call) and answers their number, else answers 0
    /// and leaves `outArray` alone.
    virtual std::uint32_t emitt(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray) = 0;

    virtual void setDirection(const core::vector3d<float>& direction) = 0;
    virtual void setMinParticlesPerSecond(std::uint32_t rate) = 0;
    virtual void setMaxParticlesPerSecond(std::uint32_t rate) = 0;
    virtual void setMinStartColor(const video::SColor& color) = 0;
    virtual void setMaxStartColor(const video::SColor& color) = 0;
    virtual const core::vector3d<float>& getDirection() const = 0;
    virtual std::uint32_t getMinParticlesPerSecond() const = 0;
    virtual std::uint32_t getMaxParticlesPerSecond() const = 0;
    virtual const video::SColor& getMinStartColor() const = 0;
    virtual const video::SColor& getMaxStartColor() const = 0;

    using io::IAttributeExchangingObject::deserializeAttributes;
    /// Reads the emitter's settings; answers the index of its last attribute. Nothing here.
    virtual int deserializeAttributes(int startIndex, io::IAttributes* in,
                                      io::SAttributeReadWriteOptions* options = nullptr)
    {
        return 0;
    }
    /// The index of the kind in `ParticleEmitterTypeNames`.
    virtual int getType() const { return 0; }
};

} // namespace scene
} // namespace vitrel
