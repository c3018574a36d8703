#pragma once

#include "engine/core/dimension2d.h"
#include "engine/video/SColor.h"

namespace vitrel
{
namespace scene
{

/// An object with a billboard size and a top and a bottom edge colour.
class IBillboard
{
public:
    virtual ~IBillboard() = default;

    virtual void setSize(const core::dimension2d<float>& size) = 0;
    virtual const core::dimension2d<float>& getSize() const = 0;
    /// Every corner takes `color`.
    virtual void setColor(const video::SColor& color) = 0;
    virtual void setColor(const video::SColor& topColor, const video::SColor& bottomColor) = 0;
    virtual void getColor(video::SColor& topColor, video::SColor& bottomColor) const = 0;
};

} // namespace scene
} // namespace vitrel
