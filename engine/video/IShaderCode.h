#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/vitrelString.h"

namespace vitrel
{
namespace io
{
class IAttributes;
}
namespace video
{

/// What kind of code a shader manager makes: `EST_VERTEX` gives a vertex shader, any other value a
/// fragment shader.
enum E_SHADER_TYPE
{
    EST_VERTEX = 4,
    EST_FRAGMENT = 14
};

/// One compiled shader stage, named by its key in the code registry. Counted (starts at 0).
class IShaderCode : public IReferenceCounted
{
public:
    explicit IShaderCode(const char* name) : IReferenceCounted(0), Name(name ? name : "") {}

    virtual void serializeAttributes(io::IAttributes* attributes) const = 0;
    virtual void deserializeAttributes(io::IAttributes* attributes) = 0;

    const core::stringc& getName() const { return Name; }

protected:
    core::stringc Name;
};

} // namespace video
} // namespace vitrel
