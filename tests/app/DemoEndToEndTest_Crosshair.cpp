// The crosshair as the player sees it in the demo yard, read from the screen at the point the cross
// stands on: with the gun raised, white over nothing, red while the aim holds on to a soldier, and
// the blue friendly cross over the civilian, at whom the gun does not fire.
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "tests/app/DemoPlay.h"
#include "tools/demodata/level/DemoLevelLayout.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

CWeaponManager* Weapons()
{
    return CLevel::GetLevel()->GetWeaponManager();
}

std::string Aimed()
{
    const CWeaponManager* weapons = Weapons();
    const auto id = [](const CGameObject* object)
    { return object ? std::to_string(object->GetId()) : "none"; };
    return "crosshair target " + id(weapons->crosshairTarget.object) + ", lock " +
           id(weapons->lockedTarget.object);
}

/// The view turned onto `object` as the cross sees it (the camera ray starts over the player's
/// shoulder, so the point aimed at from the player is moved by that offset), then lowered a little
/// at a time by a downward drag over the look area, as a player lowers the cross from over a head
/// onto the body, until the cross is over him or the aim holds on to him (a lock, which the aim
/// assist keeps while he is in sight). True when it does.
bool TurnOnto(DemoRun& run, CGameObject* object)
{
    CGameObject* player = CLevel::GetLevel()->GetPlayer();
    AimAt(
        run,
        [object, player]
        {
            CGameObject::vector3df offset = player->GetPosition() - Weapons()->cameraRay.start;
            offset.Z = 0.0f;
            return object->GetPosition() + offset;
        },
        0.3f, 150);
    const auto over = [object]
    { return Weapons()->crosshairTarget.object == object || Weapons()->lockedTarget.object == object; };
    int y = 200;
    DemoRun::Press(760, y);
    run.Frame();
    for (int i = 0; i < 30 && !over(); ++i)
    {
        DemoRun::Move(760, y += 2);
        run.Frame();
    }
    DemoRun::Release(760, y);
    run.Frame();
    return over();
}

/// The colours at the middle of the cross and on its right arm in a frame read back now.
void ExpectCross(DemoRun& run, const Rgb& colour, const std::string& over)
{
    run.Frame(true);
    const auto& at = Weapons()->crosshairPosition.getValue();
    const int x = static_cast<int>(at.X), y = static_cast<int>(at.Y);
    for (const int dx : {0, 6})
    {
        const Rgb seen = run.At(x + dx, y);
        EXPECT_TRUE(Near(seen, colour, 8))
            << Show(seen) << " at (" << x + dx << ", " << y << ") over " << over << "; " << Aimed();
    }
}

TEST(DemoEndToEndCrosshair, TheCrossIsWhiteOverNothingRedOnASoldierAndBlueOverTheCivilian)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    ASSERT_TRUE(EnterYard(run, error)) << error;
    CLevel* level = CLevel::GetLevel();
    CGameObject* soldier = level->FindObject(demodata::kSoldierBId);
    CGameObject* civilian = level->FindObject(demodata::kCivilianId);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(civilian, nullptr);
    auto* control = dynamic_cast<PlayerComponent*>(level->GetPlayer()->GetComponent(PlayerComponent::kType));
    ASSERT_NE(control, nullptr);
    const auto wall = [] { return CGameObject::vector3df(1150.0f, 1200.0f, 100.0f); };

    // A round fired at the yard's empty north wall raises the gun: the cross shows its aiming marks
    // and stays white, with nothing under it.
    AimAt(run, wall, 2.0f, 120);
    run.Tap(kFire[0], kFire[1], 4);
    EXPECT_EQ(Weapons()->crosshairTarget.object, nullptr) << Aimed();
    EXPECT_EQ(Weapons()->lockedTarget.object, nullptr) << Aimed();
    ExpectCross(run, Rgb{255, 255, 255}, "the wall");

    // The soldier by the door shot dead first: he stands between the door and the civilian.
    ASSERT_TRUE(ShootDead(run, demodata::kSoldierAId, 40));

    // Turned onto the other soldier, the aim holds on to him and the whole cross turns red.
    AimAt(run, wall, 2.0f, 120);
    run.Tap(kFire[0], kFire[1], 4);
    EXPECT_TRUE(TurnOnto(run, soldier)) << Aimed();
    EXPECT_EQ(Weapons()->lockedTarget.object, soldier) << Aimed();
    ExpectCross(run, Rgb{255, 0, 0}, "the soldier");

    // With him down too, the gun raised again and turned onto the civilian: the blue friendly
    // cross, no lock, and the gun holds fire.
    ASSERT_TRUE(ShootDead(run, demodata::kSoldierBId, 40));
    AimAt(run, wall, 2.0f, 120);
    run.Tap(kFire[0], kFire[1], 4);
    EXPECT_TRUE(TurnOnto(run, civilian)) << Aimed();
    EXPECT_EQ(Weapons()->crosshairTarget.object, civilian) << Aimed();
    EXPECT_EQ(Weapons()->lockedTarget.object, nullptr) << Aimed();
    EXPECT_TRUE(control->fireBlocked);
    ExpectCross(run, Rgb{0, 0, 255}, "the civilian");
}

} // namespace
