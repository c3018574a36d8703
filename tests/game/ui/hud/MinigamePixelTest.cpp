// The valve of the circle minigame drawn by the Flash render handler on an OpenGL ES 2 device
// (Mesa's software renderer): a 64 × 64 screen showing the in-game movie's minigame clips.

#include "game/ui/hud/MinigameArea.h"
#include "tests/game/ui/hud/HudPixelFixture.h"

#include <gtest/gtest.h>

namespace
{

class MinigamePixelTest : public hudtest::HudPixelFixture
{
protected:
    void AddClips(testsupport::HudMovieKit& kit) override { testsupport::AddHudMinigameClips(kit); }
};

// The valve stands at (400, 250) of 1024 × 600, so at (25, 26) here, and covers the screen's
// bottom right from there: read back from the bottom row up, pixel (40, 10) shows it and pixel
// (10, 60), near the top-left corner, stays clear.
TEST_F(MinigamePixelTest, TheValveShowsItsStateAndHidesWithTheOtherClips)
{
    MinigameArea area;
    area.ShowCircle(0);
    Draw();
    expectNear(pixel(40, 10), 0, 0, 255);
    expectNear(pixel(10, 60), 0, 0, 0);

    area.ShowCircle(1);
    Draw();
    expectNear(pixel(40, 10), 0, 255, 0);

    area.HideAll();
    Draw();
    expectNear(pixel(40, 10), 0, 0, 0);
}

} // namespace
