#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/dimension2d.h"
#include "engine/video/E_PIXEL_FORMAT.h"

namespace vitrel
{
namespace video
{

/// Storage that a render-to-texture target draws into without a texture (typically depth or
/// stencil): a pixel format and a size. The driver makes the graphics-library object on first
/// use. The count starts at 0.
class IRenderBuffer : public IReferenceCounted
{
public:
    IRenderBuffer(E_PIXEL_FORMAT format, const core::dimension2d<int>& size)
        : IReferenceCounted(0), Format(format), Size(size)
    {
    }
    ~IRenderBuffer() override = default;

    E_PIXEL_FORMAT getPixelFormat() const { return Format; }
    const core::dimension2d<int>& getSize() const { return Size; }

protected:
    E_PIXEL_FORMAT Format;
    core::dimension2d<int> Size;
};

} // namespace video
} // namespace vitrel
