/*
 * Cuts a requested viewport to the target's area and passes the result on to the driver while this
 * target is the current one.
 */
#include "engine/video/IRenderTarget.h"

#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace video
{

IRenderTarget::IRenderTarget(IVideoDriver* driver, const core::dimension2d<int>& size)
    : IReferenceCounted(0), Driver(driver), Size(size), Viewport(0, 0, size.Width, size.Height)
{
}

void IRenderTarget::setViewport(const core::rect<int>& viewport)
{
    Viewport = viewport;
    core::position2d<int>& upperLeft = Viewport.UpperLeftCorner;
    core::position2d<int>& lowerRight = Viewport.LowerRightCorner;
    if (lowerRight.X > Size.Width)
        lowerRight.X = Size.Width;
    if (lowerRight.Y > Size.Height)
        lowerRight.Y = Size.Height;
    if (upperLeft.X < 0)
        upperLeft.X = 0;
    if (upperLeft.Y < 0)
        upperLeft.Y = 0;
    if (lowerRight.Y < upperLeft.Y)
        upperLeft.Y = lowerRight.Y;
    // An inverted rectangle collapses to zero width: on a target 100 wide, left 150 and right 200
    // become right 100, then left 100.
    if (lowerRight.X < upperLeft.X)
        upperLeft.X = lowerRight.X;
    if (Driver != nullptr && Driver->getCurrentRenderTarget() == this)
        Driver->setViewportImpl(Viewport);
}

} // namespace video
} // namespace vitrel
