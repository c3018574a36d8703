#pragma once

namespace vitrel
{
namespace io
{

class IAttributes;

/// Writes a whole attribute container somewhere. Not reference-counted.
class IAttributesWriter
{
public:
    virtual ~IAttributesWriter() = default;
    virtual bool write(IAttributes* attributes) = 0;
};

} // namespace io
} // namespace vitrel
