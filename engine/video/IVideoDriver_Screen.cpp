// Screen area, orientation, coordinate conversions and the render-target stack of the driver.
#include "engine/video/IVideoDriver.h"

#include "engine/video/ITexture.h"

#include <algorithm>
#include <utility>

namespace vitrel
{
namespace video
{

// Converts between screen coordinates, counted from the screen area's corner along the turned
// axes, and device coordinates of the whole framebuffer, and keeps area, viewport and projection
// in step. The conversions read the screen framebuffer's offsets and full size together with
// Orientation, so code that changes one of these has to convert its rectangles in a fixed order,
// as setOrientation does. Area changes go through placeScreenArea, which sets size, offsets and
// extra space as one unit. The projection is turned only while the render-target stack holds no
// more than one entry, the one popRenderTarget never removes.
template <class T>
void IVideoDriver::screen2DevicePos(T& x, T& y) const
{
    const IFramebuffer* screen = getScreenFramebuffer();
    // An unturned area that fills the framebuffer has zero offsets, since placeScreenArea takes
    // offset and extra space from the same edges, so both coordinate systems coincide.
    if (!screen || (Orientation == EOO_0 && screen->ExtraWidth == 0 && screen->ExtraHeight == 0))
        return;
    // The offset is measured along the screen's axes, so it must be added before the turn.
    x += static_cast<T>(screen->OffsetX);
    y += static_cast<T>(screen->OffsetY);
    const T fullWidth = static_cast<T>(screen->getFullWidth());
    const T fullHeight = static_cast<T>(screen->getFullHeight());
    const T sx = x;
    const T sy = y;
    switch (Orientation)
    {
    // With a full size of 800 × 480 and no offset, screen point (100, 50) becomes device point
    // (50, 700).
    case EOO_90:
        x = sy;
        y = fullWidth - sx;
        break;
    case EOO_180:
        x = fullWidth - sx;
        y = fullHeight - sy;
        break;
    case EOO_270:
        x = fullHeight - sy;
        y = sx;
        break;
    default:
        break;
    }
}

// Inverse of screen2DevicePos: it undoes the turn first and takes the offset off last. The cases
// of both must change together, because setOrientation goes out through one and back through the
// other.
template <class T>
void IVideoDriver::device2ScreenPos(T& x, T& y) const
{
    const IFramebuffer* screen = getScreenFramebuffer();
    if (!screen || (Orientation == EOO_0 && screen->ExtraWidth == 0 && screen->ExtraHeight == 0))
        return;
    const T fullWidth = static_cast<T>(screen->getFullWidth());
    const T fullHeight = static_cast<T>(screen->getFullHeight());
    const T dx = x;
    const T dy = y;
    switch (Orientation)
    {
    case EOO_90:
        x = fullWidth - dy;
        y = dx;
        break;
    case EOO_180:
        x = fullWidth - dx;
        y = fullHeight - dy;
        break;
    case EOO_270:
        x = dy;
        y = fullHeight - dx;
        break;
    default:
        break;
    }
    x -= static_cast<T>(screen->OffsetX);
    y -= static_cast<T>(screen->OffsetY);
}

template <class T>
void IVideoDriver::screen2Device(core::rect<T>& area) const
{
    const IFramebuffer* screen = getScreenFramebuffer();
    if (!screen || (Orientation == EOO_0 && screen->ExtraWidth == 0 && screen->ExtraHeight == 0))
        return;
    screen2DevicePos(area.UpperLeftCorner.X, area.UpperLeftCorner.Y);
    screen2DevicePos(area.LowerRightCorner.X, area.LowerRightCorner.Y);
    // At 90 and 180 degrees device y is a full size minus a screen coordinate, so the smaller edge
    // comes out larger. Screen x 100 .. 300 in a width of 800 gives y 700 .. 500 at 90 degrees,
    // which the swap puts back in order.
    if (Orientation == EOO_90 || Orientation == EOO_180)
        std::swap(area.UpperLeftCorner.Y, area.LowerRightCorner.Y);
    if (Orientation == EOO_270 || Orientation == EOO_180)
        std::swap(area.UpperLeftCorner.X, area.LowerRightCorner.X);
}

template <class T>
void IVideoDriver::device2Screen(core::rect<T>& area) const
{
    const IFramebuffer* screen = getScreenFramebuffer();
    if (!screen || (Orientation == EOO_0 && screen->ExtraWidth == 0 && screen->ExtraHeight == 0))
        return;
    device2ScreenPos(area.UpperLeftCorner.X, area.UpperLeftCorner.Y);
    device2ScreenPos(area.LowerRightCorner.X, area.LowerRightCorner.Y);
    // The mirrored axis is not the one of screen2Device: at 90 degrees it is screen x, at 270
    // screen y.
    if (Orientation == EOO_90 || Orientation == EOO_180)
        std::swap(area.UpperLeftCorner.X, area.LowerRightCorner.X);
    if (Orientation == EOO_270 || Orientation == EOO_180)
        std::swap(area.UpperLeftCorner.Y, area.LowerRightCorner.Y);
}

// The template bodies are in this source file, so an element type used from another one needs its
// instantiation here to link.
template void IVideoDriver::screen2DevicePos<int>(int&, int&) const;
template void IVideoDriver::screen2DevicePos<float>(float&, float&) const;
template void IVideoDriver::device2ScreenPos<int>(int&, int&) const;
template void IVideoDriver::device2ScreenPos<float>(float&, float&) const;
template void IVideoDriver::screen2Device<int>(core::rect<int>&) const;
template void IVideoDriver::screen2Device<float>(core::rect<float>&) const;
template void IVideoDriver::device2Screen<int>(core::rect<int>&) const;
template void IVideoDriver::device2Screen<float>(core::rect<float>&) const;

namespace
{

/// Places the screen area `area` inside a whole framebuffer of `fullWidth` × `fullHeight`.
void placeScreenArea(IVideoDriver::IFramebuffer& screen, const core::rect<int>& area, std::int32_t fullWidth,
                     std::int32_t fullHeight)
{
    // The far edge is clamped first and the near edge then held at or below it, so the size cannot
    // turn negative. An area of x 900 .. 1000 in a width of 800 gives 800 for both edges and a
    // width of 0.
    const std::int32_t x1 = std::min(area.LowerRightCorner.X, fullWidth);
    const std::int32_t x0 = std::min(std::max(area.UpperLeftCorner.X, 0), x1);
    const std::int32_t y1 = std::min(area.LowerRightCorner.Y, fullHeight);
    const std::int32_t y0 = std::min(std::max(area.UpperLeftCorner.Y, 0), y1);
    screen.setSize(core::dimension2d<int>(x1 - x0, y1 - y0));
    screen.OffsetX = x0;
    screen.OffsetY = y0;
    // Extra is what the area leaves free on both sides together: x 100 .. 700 in a width of 800
    // stores offset 100, width 600 and extra 200.
    screen.ExtraWidth = fullWidth - (x1 - x0);
    screen.ExtraHeight = fullHeight - (y1 - y0);
}

} // namespace

// Places the area without resetting the viewport or marking the area as set, and returns the
// earlier size so that setFramebufferScreen can tell whether the viewport covered it.
core::dimension2d<int> IVideoDriver::setFramebufferScreenInternal(const core::rect<int>& area)
{
    IFramebuffer* screen = getScreenFramebuffer();
    if (!screen)
        return core::dimension2d<int>();
    const core::dimension2d<int> previous = screen->getSize();
    placeScreenArea(*screen, area, screen->getFullWidth(), screen->getFullHeight());
    return previous;
}

void IVideoDriver::setFramebufferScreen(const core::rect<int>& area)
{
    IFramebuffer* screen = getScreenFramebuffer();
    if (!screen)
        return;
    const core::dimension2d<int> previous = setFramebufferScreenInternal(area);
    const core::rect<int>& viewport = screen->getViewport();
    // A viewport as large as the old area counts as covering it and follows the new size. Only the
    // sizes are compared, not the position.
    if (viewport.getWidth() == previous.Width && viewport.getHeight() == previous.Height)
        screen->setViewport(core::rect<int>(0, 0, screen->getSize().Width, screen->getSize().Height));
    InternalFlags |= EIF_SCREEN_AREA_SET;
}

void IVideoDriver::onResize(const core::dimension2d<int>& size)
{
    IFramebuffer* screen = getScreenFramebuffer();
    if (!screen)
        return;
    // `size` is in device axes while the framebuffer keeps screen axes, so a quarter turn
    // exchanges the two: 480 × 800 at 90 degrees means a full size of 800 × 480.
    const bool turned = Orientation == EOO_90 || Orientation == EOO_270;
    const std::int32_t fullWidth = turned ? size.Height : size.Width;
    const std::int32_t fullHeight = turned ? size.Width : size.Height;
    // Size and viewport are copied before placeScreenArea changes the framebuffer, as the test at
    // the end needs the old values.
    const core::dimension2d<int> previous = screen->getSize();
    const core::rect<int> viewport = screen->getViewport();
    // An area that filled the old framebuffer fills the new one too. A partial area keeps its
    // place as far as it fits: x 100 .. 700 in a new width of 640 becomes 100 .. 640.
    if (screen->ExtraWidth == 0 && screen->ExtraHeight == 0)
        placeScreenArea(*screen, core::rect<int>(0, 0, fullWidth, fullHeight), fullWidth, fullHeight);
    else
        placeScreenArea(*screen,
                        core::rect<int>(screen->OffsetX, screen->OffsetY, screen->OffsetX + previous.Width,
                                        screen->OffsetY + previous.Height),
                        fullWidth, fullHeight);
    if (viewport.getWidth() == previous.Width && viewport.getHeight() == previous.Height)
        screen->setViewport(core::rect<int>(0, 0, screen->getSize().Width, screen->getSize().Height));
    else
        screen->setViewport(viewport);
}

void IVideoDriver::setWindowFit(const core::dimension2d<int>& window, const core::rect<int>& area)
{
    IFramebuffer* screen = getScreenFramebuffer();
    if (!screen)
        return;
    const bool turned = Orientation == EOO_90 || Orientation == EOO_270;
    // The whole framebuffer in device axes, the form in which `area` is compared.
    const core::rect<int> whole(0, 0, turned ? screen->getFullHeight() : screen->getFullWidth(),
                                turned ? screen->getFullWidth() : screen->getFullHeight());
    // Fitting is off for an empty window or area, and also when it would map the whole framebuffer
    // onto a window of equal size.
    const bool off =
        window.Width <= 0 || window.Height <= 0 || area.getWidth() <= 0 || area.getHeight() <= 0 ||
        (area == whole && window.Width == whole.getWidth() && window.Height == whole.getHeight());
    screen->FitWindow = off ? core::dimension2d<int>() : window;
    screen->FitArea = off ? core::rect<int>() : area;
}

// Turns the screen axes while area and viewport stay on the same device pixels. At 0 degrees an
// area of x 100 .. 700, y 0 .. 480 in 800 × 480 becomes x 0 .. 480, y 100 .. 700 in 480 × 800 at
// 90 degrees.
void IVideoDriver::setOrientation(E_ORIENTATION orientation)
{
    IFramebuffer* screen = getScreenFramebuffer();
    if (orientation == Orientation)
        return;
    if (!screen)
    {
        Orientation = orientation;
        return;
    }
    // This has to happen before the offsets are cleared below, because viewport coordinates count
    // from them.
    core::rect<int> viewport = screen->getViewport();
    screen2Device(viewport);

    core::rect<int> area(screen->OffsetX, screen->OffsetY, screen->OffsetX + screen->getSize().Width,
                         screen->OffsetY + screen->getSize().Height);
    std::int32_t fullWidth = screen->getFullWidth();
    std::int32_t fullHeight = screen->getFullHeight();
    // `area` already includes the offsets. Widening the screen area to the whole framebuffer
    // zeroes them, so screen2Device does not add them a second time.
    placeScreenArea(*screen, core::rect<int>(0, 0, fullWidth, fullHeight), fullWidth, fullHeight);
    screen2Device(area);

    // The lowest bit differs only when width and height change roles, which relies on EOO_90 and
    // EOO_270 being the odd values.
    if ((orientation & 1u) != (Orientation & 1u))
    {
        std::swap(fullWidth, fullHeight);
        screen->setSize(core::dimension2d<int>(fullWidth, fullHeight));
    }
    Orientation = orientation;

    // The offsets are still zero, so the area comes back as placeScreenArea expects it. The
    // viewport waits until the new offsets are stored, since it is relative to them.
    device2Screen(area);
    placeScreenArea(*screen, area, fullWidth, fullHeight);
    device2Screen(viewport);
    screen->setViewport(viewport);
}

// Turns clip space as screen2DevicePos turns points, through the entries for clip x (0, 4, 8, 12)
// and clip y (1, 5, 9, 13). 90 degrees gives x' = -y and y' = x, 180 negates both, and 270 gives
// x' = y and y' = -x.
void IVideoDriver::fixUpProjectionMatrixOrientation(core::CMatrix4<float>& matrix) const
{
    if (RenderTargetStack.size() > 1 || Orientation == EOO_0 || Orientation > EOO_270)
        return;
    float* m = matrix.M;
    if (Orientation == EOO_90 || Orientation == EOO_270)
    {
        std::swap(m[0], m[1]);
        std::swap(m[4], m[5]);
        std::swap(m[8], m[9]);
        std::swap(m[12], m[13]);
    }
    // The signs belong to the turned axes, so they are applied after the swap.
    if (Orientation == EOO_180 || Orientation == EOO_270)
    {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    if (Orientation == EOO_90 || Orientation == EOO_180)
    {
        m[0] = -m[0];
        m[4] = -m[4];
        m[8] = -m[8];
        m[12] = -m[12];
    }
    // The entries were changed directly, so a flag left at true would misdescribe the matrix.
    matrix.IdentityFlag = false;
}

bool IVideoDriver::captureFramebuffer(const boost::intrusive_ptr<ITexture>& texture,
                                      const core::position2d<int>& destination, const core::rect<int>& source,
                                      std::uint8_t mipLevel, E_TEXTURE_CUBE_MAP_FACE face, bool flag)
{
    if (!texture || mipLevel >= texture->getLevelCount() || (texture->isLevel0Only() && mipLevel != 0))
        return false;
    if (static_cast<std::uint32_t>(face) >= (texture->getType() == ETT_CUBE_MAP ? 6u : 1u))
        return false;
    // Comparing as signed 64-bit values lets a negative destination through to the trimming below
    // instead of turning it into a huge unsigned number.
    if (destination.X >= static_cast<std::int64_t>(texture->getWidth()) ||
        destination.Y >= static_cast<std::int64_t>(texture->getHeight()))
        return false;
    core::position2d<int> to = destination;
    core::rect<int> from = source;
    // A destination left of or above the texture copies only what lands inside it.
    if (to.X < 0)
    {
        // Subtracting a negative moves the source edge inwards: destination x -10 with source x 0
        // .. 100 copies 10 .. 100 to x 0.
        from.UpperLeftCorner.X -= to.X;
        to.X = 0;
    }
    if (to.Y < 0)
    {
        from.UpperLeftCorner.Y -= to.Y;
        to.Y = 0;
    }
    const IRenderTarget* target = getCurrentRenderTarget();
    if (!target)
        return false;
    from.clipAgainst(target->getViewport());
    if (from.getWidth() <= 0 || from.getHeight() <= 0)
        return false;
    return captureFramebufferImpl(texture, to, from, mipLevel, face, flag);
}

// `target` must not be null. It is already on the stack, with the pushing flag set, while bind()
// runs, and it stays there whatever bind() returns.
bool IVideoDriver::pushRenderTarget(const boost::intrusive_ptr<IRenderTarget>& target)
{
    InternalFlags |= EIF_PUSHING_RENDER_TARGET;
    RenderTargetStack.push_back(target);
    const bool bound = target->bind();
    InternalFlags &= ~static_cast<std::uint32_t>(EIF_PUSHING_RENDER_TARGET);
    return bound;
}

// Unbinds the top target and binds the one below it again. The last entry is returned but neither
// unbound nor removed; an empty stack gives null.
boost::intrusive_ptr<IRenderTarget> IVideoDriver::popRenderTarget()
{
    if (RenderTargetStack.empty())
        return nullptr;
    if (RenderTargetStack.size() == 1)
        return RenderTargetStack.front();
    // This reference keeps the target alive once pop_back drops the stack's own.
    boost::intrusive_ptr<IRenderTarget> top = RenderTargetStack.back();
    top->unbind();
    RenderTargetStack.pop_back();
    RenderTargetStack.back()->bind();
    return top;
}

namespace
{

std::uint32_t channel(std::uint32_t shift, SColor colour)
{
    return (colour.color >> shift) & 0xFFu;
}

/// `from` + s × (`to` − `from`) per channel, truncated into 0 .. 255.
SColor towards(SColor from, SColor to, float s)
{
    std::uint32_t result = 0;
    for (std::uint32_t shift = 0; shift < 32; shift += 8)
    {
        const float a = static_cast<float>(channel(shift, from));
        const float b = static_cast<float>(channel(shift, to));
        const int value = static_cast<int>(a + s * (b - a));
        // Clamping before the shift keeps an out-of-range value from spilling into the
        // neighbouring channels.
        result |= static_cast<std::uint32_t>(std::min(std::max(value, 0), 255)) << shift;
    }
    return SColor(result);
}

// The share of an edge that remains when the fraction `t` is cut off, used as the weight of the
// moving corner's own colour.
float keep(float t)
{
    return std::min(std::max(1.0f - t, 0.0f), 1.0f);
}

// Order of the corners in the `colours` array given to clip.
enum
{
    UpperLeft = 0,
    LowerLeft = 1,
    LowerRight = 2,
    UpperRight = 3
};

} // namespace

// Trims `destination` to `clipRect` one edge at a time and moves texture coordinates and corner
// colours by the same fraction. Each step works on the results of the steps before it, so the edge
// must be moved last in its block. False means the rectangles are apart and nothing was changed.
bool IVideoDriver::clip(core::rect<int>& destination, core::rect<float>& textureCoordinates,
                        const core::rect<int>& clipRect, SColor* colours)
{
    core::position2d<int>& d0 = destination.UpperLeftCorner;
    core::position2d<int>& d1 = destination.LowerRightCorner;
    const core::position2d<int>& c0 = clipRect.UpperLeftCorner;
    const core::position2d<int>& c1 = clipRect.LowerRightCorner;
    core::position2d<float>& t0 = textureCoordinates.UpperLeftCorner;
    core::position2d<float>& t1 = textureCoordinates.LowerRightCorner;
    // Rectangles that merely touch pass this test and end up with zero width or height. It also
    // ensures that an edge trimmed below belongs to a side longer than zero.
    if (c1.X < d0.X || c1.Y < d0.Y || d1.X < c0.X || d1.Y < c0.Y)
        return false;

    if (c1.X < d1.X)
    {
        // For x 0 .. 100 clipped at 75, t is 0.25: texture x 0 .. 1 ends at 0.75, and the right
        // colours keep a weight of 0.75 against the left ones.
        const float t = static_cast<float>(d1.X - c1.X) / static_cast<float>(d1.X - d0.X);
        t1.X += t * (t0.X - t1.X);
        if (colours)
        {
            colours[UpperRight] = towards(colours[UpperLeft], colours[UpperRight], keep(t));
            colours[LowerRight] = towards(colours[LowerLeft], colours[LowerRight], keep(t));
        }
        d1.X = c1.X;
    }
    if (c1.Y < d1.Y)
    {
        const float t = static_cast<float>(d1.Y - c1.Y) / static_cast<float>(d1.Y - d0.Y);
        t1.Y += t * (t0.Y - t1.Y);
        if (colours)
        {
            colours[LowerLeft] = towards(colours[UpperLeft], colours[LowerLeft], keep(t));
            colours[LowerRight] = towards(colours[UpperRight], colours[LowerRight], keep(t));
        }
        d1.Y = c1.Y;
    }
    if (d0.X < c0.X)
    {
        // Measured against the already trimmed right edge: with x now 0 .. 75 and a clip edge at
        // 30, t is 0.4 and texture x starts at 0.4 × 0.75 = 0.3, the same as 30 of the original
        // 100.
        const float t = static_cast<float>(c0.X - d0.X) / static_cast<float>(d1.X - d0.X);
        t0.X += t * (t1.X - t0.X);
        if (colours)
        {
            colours[UpperLeft] = towards(colours[UpperRight], colours[UpperLeft], keep(t));
            colours[LowerLeft] = towards(colours[LowerRight], colours[LowerLeft], keep(t));
        }
        d0.X = c0.X;
    }
    if (d0.Y < c0.Y)
    {
        const float t = static_cast<float>(c0.Y - d0.Y) / static_cast<float>(d1.Y - d0.Y);
        t0.Y += t * (t1.Y - t0.Y);
        if (colours)
        {
            colours[UpperLeft] = towards(colours[LowerLeft], colours[UpperLeft], keep(t));
            colours[UpperRight] = towards(colours[LowerRight], colours[UpperRight], keep(t));
        }
        d0.Y = c0.Y;
    }
    return true;
}

} // namespace video
} // namespace vitrel
