/*
 * Index-checked lookups in the mode vector: an index outside it gives a 0 x 0 size or depth 0
 * instead of failing.
 */
#include "engine/video/CVideoModeList.h"

namespace vitrel
{
namespace video
{

core::dimension2d<int> CVideoModeList::getVideoModeResolution(int index) const
{
    // An empty list takes this path for every index.
    if (index < 0 || index >= getVideoModeCount())
        return core::dimension2d<int>(0, 0);
    const SVideoMode& mode = VideoModes[static_cast<std::size_t>(index)];
    return core::dimension2d<int>(mode.Width, mode.Height);
}

int CVideoModeList::getVideoModeDepth(int index) const
{
    if (index < 0 || index >= getVideoModeCount())
        return 0;
    return VideoModes[static_cast<std::size_t>(index)].Depth;
}

} // namespace video
} // namespace vitrel
