#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/position2d.h"
#include "engine/core/rect.h"

namespace vitrel
{
namespace gui
{

/// The pointer position of a device, in window pixels and relative to the window.
class ICursorControl : public IReferenceCounted
{
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    /// Relative position (0..1 of the window).
    virtual void setPosition(const core::position2d<float>& position) = 0;
    virtual void setPosition(float x, float y) = 0;
    /// Window pixels.
    virtual void setPosition(const core::position2d<std::int32_t>& position) = 0;
    virtual void setPosition(std::int32_t x, std::int32_t y) = 0;
    virtual const core::position2d<std::int32_t>& getPosition() = 0;
    virtual core::position2d<float> getRelativePosition() = 0;
    /// Null switches the reference rectangle off.
    virtual void setReferenceRect(core::rect<std::int32_t>* rect = nullptr) = 0;
};

} // namespace gui
} // namespace vitrel
