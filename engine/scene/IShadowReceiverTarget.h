#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video

namespace scene
{

/// Something the frame's shadow casters are drawn into before the normal lists: a render-target
/// texture seen through its own camera, cleared to its own colour, in one or more passes. The
/// scene manager reads the three fields and, per frame, calls `beginTarget`, then for each pass
/// `selectPass`, `beginPass` (binding the target is the implementation's business; the manager
/// clears after it) and `endPass`. The count starts at 1. Main thread only.
class IShadowReceiverTarget : public IReferenceCounted
{
public:
    virtual int getPassCount() = 0;
    virtual void selectPass(int pass) = 0;
    virtual void beginTarget(video::IVideoDriver* driver) = 0;
    virtual void beginPass(video::IVideoDriver* driver) = 0;
    virtual void endPass(video::IVideoDriver* driver) = 0;

    /// The texture the target draws into; `removeShadowReceiverTarget(texture)` finds it by this.
    boost::intrusive_ptr<video::ITexture> RenderTargetTexture;
    /// The camera the casters are seen through; it needs the scene manager (be in its tree) to hand
    /// its matrices to the driver.
    boost::intrusive_ptr<CCameraSceneNode> Camera;
    video::SColor ClearColor;
};

} // namespace scene
} // namespace vitrel
