#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/dimension2d.h"
#include "engine/core/rect.h"

#include <cstdint>

namespace vitrel
{
namespace video
{

class IVideoDriver;

/// Anything the driver draws into (window framebuffer, render-to-texture targets). Knows its
/// driver, its size and its viewport, which it keeps inside its own area. The count starts at 0.
class IRenderTarget : public IReferenceCounted
{
public:
    /// What an attachment of a render-to-texture target is used for.
    enum E_ATTACHMENT_TYPE : std::uint32_t
    {
        EAT_COLOR = 0,
        EAT_DEPTH = 1,
        EAT_STENCIL = 2,
        /// One packed object in the depth and the stencil slot.
        EAT_DEPTH_STENCIL = 3
    };

    /// The viewport starts as the whole target. `driver` is not owned.
    IRenderTarget(IVideoDriver* driver, const core::dimension2d<int>& size);
    ~IRenderTarget() override = default;

    /// Stores `viewport` cut to the target (right and bottom at most the size, left and top at
    /// least 0 and at most right and bottom); sends it to the driver when this target is current.
    virtual void setViewport(const core::rect<int>& viewport);
    /// Makes the target the one drawn into, and undoes that.
    virtual bool bind() = 0;
    virtual void unbind() = 0;

    IVideoDriver* getDriver() const { return Driver; }
    const core::dimension2d<int>& getSize() const { return Size; }
    const core::rect<int>& getViewport() const { return Viewport; }

protected:
    IVideoDriver* Driver;
    core::dimension2d<int> Size;
    core::rect<int> Viewport;
};

} // namespace video
} // namespace vitrel
