#pragma once

#include "engine/io/IAttributeExchangingObject.h"
#include "engine/ps/classic/SParticle.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// Changes the particles of a classic particle-system node once per update. Reference-counted;
/// nodes (and their clones) share affectors.
class IParticleAffector : public virtual io::IAttributeExchangingObject
{
public:
    ~IParticleAffector() override = default;

    /// Changes the first `count` records; nothing while disabled.
    virtual void affect(std::uint32_t now, SParticle* particles, std::uint32_t count) = 0;
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool getEnabled() const { return m_enabled; }
    using io::IAttributeExchangingObject::deserializeAttributes;
    /// Reads the kind's attributes by position from `startIndex`; answers the index just past the
    /// last one read. Nothing here.
    virtual int deserializeAttributes(int startIndex, io::IAttributes* in,
                                      io::SAttributeReadWriteOptions* options = nullptr)
    {
        return 0;
    }
    /// The index of the kind in `ParticleAffectorTypeNames`.
    virtual int getType() const = 0;

protected:
    bool m_enabled = true;
};

} // namespace scene
} // namespace vitrel
