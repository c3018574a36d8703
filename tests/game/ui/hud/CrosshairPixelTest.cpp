// The crosshair drawn by the Flash render handler on an OpenGL ES 2 device (Mesa's software
// renderer): a 64 × 64 screen showing the in-game movie's crosshair clips.

#include "game/ui/hud/CrosshairManager.h"
#include "tests/game/ui/hud/HudPixelFixture.h"

#include <gtest/gtest.h>

namespace
{

class CrosshairPixelTest : public hudtest::HudPixelFixture
{
protected:
    void AddClips(testsupport::HudMovieKit& kit) override { testsupport::AddHudCrosshairClips(kit); }
};

// The crosshair, 20 pixels square and white, placed at the screen centre covers it and nothing 12
// pixels to either side; aiming adds white marks 16 pixels out from the centre; the red colour
// transform of a held target turns cross and marks red; with type 4 the centre is empty.
TEST_F(CrosshairPixelTest, ThePlainCrossStandsAtTheScreenCentre)
{
    CrosshairManager crosshair;
    crosshair.SetCrosshairPosition(Size / 2, Size / 2);
    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_PLAIN);
    Draw();
    expectNear(pixel(32, 32), 255, 255, 255);
    expectNear(pixel(20, 32), 0, 0, 0);
    expectNear(pixel(44, 32), 0, 0, 0);
    expectNear(pixel(32, 18), 0, 0, 0);
    expectNear(pixel(48, 32), 0, 0, 0);

    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_AIM);
    Draw();
    expectNear(pixel(32, 32), 255, 255, 255);
    expectNear(pixel(48, 32), 255, 255, 255);
    expectNear(pixel(32, 16), 255, 255, 255);
    expectNear(pixel(44, 32), 0, 0, 0);

    crosshair.SetCrosshairColorTransform(0xffff0000u, 0);
    Draw();
    expectNear(pixel(32, 32), 255, 0, 0);
    expectNear(pixel(48, 32), 255, 0, 0);

    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_NONE);
    Draw();
    expectNear(pixel(32, 32), 0, 0, 0);
}

} // namespace
