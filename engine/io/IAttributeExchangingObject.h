#pragma once

#include "engine/core/IReferenceCounted.h"

#include <cstdint>

namespace vitrel
{
namespace io
{

class IAttributes;

/// Options that callers pass, possibly null, to `serializeAttributes` and `deserializeAttributes`.
/// Serialisers look only at the value 2 in the flags word; the container never looks at the record.
struct SAttributeReadWriteOptions
{
    std::int32_t Flags = 0;
};

/// An engine object that writes its state into an attribute container and reads it back.
class IAttributeExchangingObject : public virtual IReferenceCounted
{
public:
    /// Writes the object's state into `out`; the default writes nothing.
    virtual void serializeAttributes(IAttributes* out, SAttributeReadWriteOptions* options = nullptr) const {}
    /// Reads the object's state from `in`; the default reads nothing.
    virtual void deserializeAttributes(IAttributes* in, SAttributeReadWriteOptions* options = nullptr) {}
    ~IAttributeExchangingObject() override = default;
};

} // namespace io
} // namespace vitrel
