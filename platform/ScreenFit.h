#pragma once

namespace platform
{

/// Where the game's fixed-size screen is shown in a window of another size: scaled as large as the
/// window allows with its aspect kept, centred, the rest of the window black bars (letterboxed or
/// pillarboxed). Window pixels have their origin at the top left.
struct ScreenFit
{
    /// The game's screen, in its own pixels.
    int screenWidth = 0;
    int screenHeight = 0;
    /// The window, in its pixels.
    int windowWidth = 0;
    int windowHeight = 0;
    /// The picture of the whole screen inside the window.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    /// True when the window is the screen's own size: nothing is scaled or moved.
    bool isIdentity() const
    {
        return x == 0 && y == 0 && width == screenWidth && height == screenHeight &&
               windowWidth == screenWidth && windowHeight == screenHeight;
    }
};

/// The fit of a `screenWidth` x `screenHeight` screen in a `windowWidth` x `windowHeight` window.
/// The side that limits the scale fills the window; the other is rounded to the nearest pixel
/// (at least 1) and centred, an odd leftover pixel going to the bottom or right bar. A window or
/// screen with no pixels gives the identity fit of the screen.
ScreenFit fitScreen(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

/// The screen pixel shown at window pixel (`windowX`, `windowY`): the one whose area holds the
/// window pixel's centre. False when the window pixel lies on a bar; the screen pixel is then the
/// nearest one on the picture's edge.
bool windowToScreen(const ScreenFit& fit, int windowX, int windowY, int& screenX, int& screenY);

} // namespace platform
