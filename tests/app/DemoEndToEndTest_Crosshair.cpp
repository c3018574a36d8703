// The crosshair as the player sees it in the demo yard, read from the screen at the point the cross
// stands on: with the gun raised and nothing under the cross, the cross and its aiming marks are
// white, the colour the game's red transform turns red when the aim holds on to an enemy.
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

TEST(DemoEndToEndCrosshair, TheRaisedGunsCrossIsWhiteOverNothing)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    ASSERT_TRUE(EnterYard(run, error)) << error;
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    ASSERT_NE(weapons, nullptr);

    // A round fired at the yard's empty north wall raises the gun: the cross shows its aiming marks
    // and stays white, with nothing under it and no lock.
    AimAt(
        run, [] { return CGameObject::vector3df(1150.0f, 1200.0f, 100.0f); }, 2.0f, 120);
    run.Tap(kFire[0], kFire[1], 4);
    run.Frame(true);
    EXPECT_EQ(weapons->crosshairTarget.object, nullptr);
    EXPECT_EQ(weapons->lockedTarget.object, nullptr);
    const auto& at = weapons->crosshairPosition.getValue();
    const int x = static_cast<int>(at.X), y = static_cast<int>(at.Y);
    // The middle of the cross, where its two arms cross, and a point on its right arm.
    for (const int dx : {0, 6})
    {
        const Rgb seen = run.At(x + dx, y);
        EXPECT_TRUE(Near(seen, Rgb{255, 255, 255}, 8)) << Show(seen) << " at (" << x + dx << ", " << y << ")";
    }
}

} // namespace
