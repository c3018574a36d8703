#pragma once

#include "engine/video/IVideoModeList.h"

#include <vector>

namespace vitrel
{
namespace video
{

/// A list of display modes. This platform fills none: a new list is empty, with a desktop mode of
/// 0 x 0 at depth 0. The count starts at 1: an embedding owner never deletes it through its count.
class CVideoModeList : public IVideoModeList
{
public:
    struct SVideoMode
    {
        int Width = 0;
        int Height = 0;
        int Depth = 0;
    };

    CVideoModeList() : IVideoModeList(1) {}

    int getVideoModeCount() const override { return static_cast<int>(VideoModes.size()); }
    core::dimension2d<int> getVideoModeResolution(int index) const override;
    int getVideoModeDepth(int index) const override;
    const core::dimension2d<int>& getDesktopResolution() const override { return DesktopResolution; }
    int getDesktopDepth() const override { return DesktopDepth; }

private:
    std::vector<SVideoMode> VideoModes;
    core::dimension2d<int> DesktopResolution{0, 0};
    int DesktopDepth = 0;
};

} // namespace video
} // namespace vitrel
