#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/dimension2d.h"

namespace vitrel
{
namespace video
{

/// The display modes a platform offers, with the desktop's own mode.
class IVideoModeList : public IReferenceCounted
{
public:
    using IReferenceCounted::IReferenceCounted;

    virtual int getVideoModeCount() const = 0;
    /// The size of mode `index`; 0 x 0 outside 0 .. count - 1.
    virtual core::dimension2d<int> getVideoModeResolution(int index) const = 0;
    /// The colour depth of mode `index`; 0 outside 0 .. count - 1.
    virtual int getVideoModeDepth(int index) const = 0;
    virtual const core::dimension2d<int>& getDesktopResolution() const = 0;
    virtual int getDesktopDepth() const = 0;
};

} // namespace video
} // namespace vitrel
