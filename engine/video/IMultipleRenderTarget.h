#pragma once

#include "engine/video/E_PIXEL_FORMAT.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{

class IRenderBuffer;

/// A render-to-texture target made of attachments: textures or render buffers for colour, depth
/// and stencil. Its size is fixed by the first attachment; every later one must match it.
class IMultipleRenderTarget : public IRenderTarget
{
public:
    using IRenderTarget::IRenderTarget;

    /// The pixel format of the colour attachments; `UNKNOWN` until the first one.
    virtual E_PIXEL_FORMAT getColorFormat() const = 0;
    /// Adds an attachment of `type`; false (logged) when it does not fit the target.
    virtual bool addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer) = 0;
    virtual bool addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                           E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) = 0;
    /// Replaces the attachment `index` of `type`; false (logged) when it does not fit the target.
    virtual bool setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer,
                           std::uint32_t index) = 0;
    virtual bool setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                           E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level, std::uint32_t index) = 0;
    /// How many attachments of `type` the target holds.
    virtual std::uint32_t getTargetCount(E_ATTACHMENT_TYPE type) const = 0;
    /// Releases the attachment `index` of `type`.
    virtual bool removeTarget(E_ATTACHMENT_TYPE type, std::uint32_t index) = 0;
};

} // namespace video
} // namespace vitrel
