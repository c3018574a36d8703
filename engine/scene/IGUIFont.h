#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/rect.h"
#include "engine/video/SColor.h"

namespace vitrel
{
namespace gui
{

/// Draws text on the screen. The engine makes no font: whoever wants text drawn provides one.
class IGUIFont : public virtual IReferenceCounted
{
public:
    /// Draws `text` into `position` (screen pixels), centred in it along the axes whose flag is
    /// set, clipped to `clip` when not null. Called between `beginScene2D` and `endScene2D`.
    virtual void renderText(const wchar_t* text, const core::rect<int>& position, video::SColor color,
                            bool hcenter, bool vcenter, const core::rect<int>* clip) = 0;
};

} // namespace gui
} // namespace vitrel
