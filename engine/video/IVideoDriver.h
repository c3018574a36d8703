#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/rect.h"
#include "engine/video/IRenderTarget.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace video
{

/// The video driver: the single road by which everything draws. This declares the part the
/// render targets rely on (the render-target stack and the viewport hook); the driver's other
/// operations are added with the drivers themselves.
class IVideoDriver : public IReferenceCounted
{
public:
    /// A window framebuffer.
    class IFramebuffer : public IRenderTarget
    {
    public:
        using IRenderTarget::IRenderTarget;
    };

    IVideoDriver() : IReferenceCounted(0) {}
    ~IVideoDriver() override = default;

    /// Applies a viewport (pixels, of the current render target) to the graphics library.
    virtual void setViewportImpl(const core::rect<int>& viewport) = 0;

    /// The render target on top of the stack, the one drawn into; null when the stack is empty.
    IRenderTarget* getCurrentRenderTarget() const
    {
        return RenderTargetStack.empty() ? nullptr : RenderTargetStack.back().get();
    }

protected:
    /// Entry 0 is the screen framebuffer; the last entry is current.
    std::vector<boost::intrusive_ptr<IRenderTarget>> RenderTargetStack;
};

} // namespace video
} // namespace vitrel
