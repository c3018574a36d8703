/*
 * Works out where a fixed-size screen lands in a window, and turns window pixels back into screen
 * pixels. The fit is computed in integers and handed back by value; the reverse mapping takes that
 * value and treats each axis separately. Nothing is kept between calls, so a caller needs a new
 * fit when the window's size changes.
 */
#include "platform/ScreenFit.h"

#include <algorithm>

namespace platform
{

ScreenFit fitScreen(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    ScreenFit fit;
    fit.screenWidth = screenWidth;
    fit.screenHeight = screenHeight;
    if (screenWidth <= 0 || screenHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
    {
        fit.windowWidth = fit.width = screenWidth;
        fit.windowHeight = fit.height = screenHeight;
        return fit;
    }
    fit.windowWidth = windowWidth;
    fit.windowHeight = windowHeight;
    const long long sw = screenWidth;
    const long long sh = screenHeight;
    // Compares windowWidth / sw with windowHeight / sh by cross-multiplying in 64 bits, which
    // avoids rounding and int overflow. Equal ratios come here and leave no bars.
    if (static_cast<long long>(windowWidth) * sh <= static_cast<long long>(windowHeight) * sw)
    {
        // The width limits the scale: bars above and below.
        fit.width = windowWidth;
        // Adding half the divisor rounds to nearest: 1024x600 in 1280x1000 gives (1536000 + 1024)
        // / 2048 = 750, and then y = 125.
        fit.height = static_cast<int>(std::max(1LL, (windowWidth * sh * 2 + sw) / (2 * sw)));
        fit.height = std::min(fit.height, windowHeight);
        fit.y = (windowHeight - fit.height) / 2;
    }
    else
    {
        // The height limits it: bars left and right.
        fit.height = windowHeight;
        fit.width = static_cast<int>(std::max(1LL, (windowHeight * sw * 2 + sh) / (2 * sh)));
        fit.width = std::min(fit.width, windowWidth);
        fit.x = (windowWidth - fit.width) / 2;
    }
    return fit;
}

namespace
{

/// One axis of `windowToScreen`: false when `window` is outside [`start`, `start` + `length`).
bool toScreen(int window, int start, int length, int screenLength, int& screen)
{
    const long long inside = static_cast<long long>(window) - start;
    if (inside < 0)
    {
        screen = 0;
        return false;
    }
    if (inside >= length)
    {
        screen = screenLength - 1;
        return false;
    }
    // Scales the pixel's centre, doubled to stay in integers: with length 4 and screenLength 2,
    // inside 1 gives 6 / 8 = 0 and inside 2 gives 10 / 8 = 1.
    screen = static_cast<int>((2 * inside + 1) * screenLength / (2LL * length));
    return true;
}

} // namespace

bool windowToScreen(const ScreenFit& fit, int windowX, int windowY, int& screenX, int& screenY)
{
    if (fit.isIdentity() || fit.width <= 0 || fit.height <= 0)
    {
        screenX = windowX;
        screenY = windowY;
        return true;
    }
    // Both axes are mapped before the results are combined, so both outputs are set even when x
    // lies on a bar.
    const bool insideX = toScreen(windowX, fit.x, fit.width, fit.screenWidth, screenX);
    const bool insideY = toScreen(windowY, fit.y, fit.height, fit.screenHeight, screenY);
    return insideX && insideY;
}

} // namespace platform
