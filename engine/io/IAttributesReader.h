#pragma once

namespace vitrel
{
namespace io
{

class IAttributes;

/// Fills an attribute container from somewhere. Not reference-counted.
class IAttributesReader
{
public:
    virtual ~IAttributesReader() = default;
    virtual bool read(IAttributes* attributes) = 0;
};

} // namespace io
} // namespace vitrel
