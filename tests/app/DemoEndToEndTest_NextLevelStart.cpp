// The campaign's second level as a player meets it after winning the first one on the path that
// picks up a dropped clip: the yard cleared, the rounds the left soldier dropped walked over, the
// exit reached with the move stick still held while the summary comes up. The second level then
// starts with its own rounds and every round carried over, the view over the player's shoulder,
// and its door opens with "Use".
#include "app/Application.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "tests/app/DemoPlay.h"
#include "tools/demodata/level/DemoLevelLayout.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace demorun;

// The demo levels' plan: the yard's soldiers, the door, the exit at the yard's far end.
const int kSoldierIds[2] = {6001, 6002};
const int kDoorId = 2001;
const float kExitX = 1750.0f;
const int kSummaryContinue[2] = {910, 565};
const int kInteract[2] = {850, 410};

CGameObject* Player()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPlayer() : nullptr;
}

int Reserve()
{
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    return weapons ? weapons->GetNotLoadedAmmo() : -1;
}

/// The pistol's rounds: those in its clip and those of its category in reserve; -1 without it.
int PistolRounds()
{
    CWeaponManager* weapons = CLevel::GetLevel()->GetWeaponManager();
    CGameObject* pistol = weapons ? weapons->GetWeaponObjectFromID(demodata::kPistolTemplate) : nullptr;
    auto* component = pistol ? dynamic_cast<CWeaponComponent*>(pistol->GetComponent(30)) : nullptr;
    if (component == nullptr)
        return -1;
    return component->GetAmmo() + weapons->GetNotLoadedAmmo(demodata::kPistolBulletCategory);
}

/// The game camera's pivot from the player's feet: over the right shoulder, a standing player's
/// upper arm (22 units right of the spine, 140 up) raised to the view height of 175.
CGameObject::vector3df PivotFromPlayer()
{
    CGameCamera* camera = CLevel::GetLevel()->GetGameCamera();
    return camera ? camera->GetPivot() - Player()->GetPosition() : CGameObject::vector3df(1e6f, 0, 0);
}

float Horizontal(const CGameObject::vector3df& v)
{
    return std::sqrt(v.X * v.X + v.Y * v.Y);
}

TEST(DemoEndToEndNextLevel, AfterTheDroppedClipIsPickedUpTheSecondLevelStartsOverTheShoulderAndItsDoorOpens)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(30);
    ASSERT_EQ(CLevel::GetLevel()->GetFileName(), "fpp_mission_01.lvc");

    // Through the door into the yard, both soldiers shot dead.
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 120, [] { return Player()->GetPosition().X >= 900.0f; }));
    run.Tap(kInteract[0], kInteract[1], 30);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 80, [] { return Player()->GetPosition().X >= 1100.0f; }));
    for (int id : kSoldierIds)
        ASSERT_TRUE(ShootDead(run, id, 40)) << "soldier " << id;
    run.Frames(60);

    // The rounds the first soldier dropped where he fell, walked over: the reserve grows.
    CGameObject* fallen = CLevel::GetLevel()->FindObject(kSoldierIds[0]);
    ASSERT_NE(fallen, nullptr);
    const CGameObject::vector3df fellAt = fallen->GetPosition();
    const int before = Reserve();
    AimAt(
        run, [&] { return fellAt; }, 2.0f, 120);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 200, [&] { return Reserve() > before; }))
        << "the clip is not picked up";

    // To the exit, the finger still on the stick for two seconds after the summary came up, as a
    // player's is: the level is won under it.
    AimAt(
        run, [] { return CGameObject::vector3df(1850.0f, 500.0f, 0.0f); }, 2.0f, 120);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 200, [&] { return run.TopScreen() == "IgmSummaryScreen"; }));
    ASSERT_GE(Player()->GetPosition().X, kExitX);
    // What the won level hands on: every pistol round, loaded or not, the picked-up ones among them.
    const int carried = PistolRounds();
    ASSERT_GT(carried, 0);
    ASSERT_FALSE(run.HoldStickUntil(0, -40, 60, [] { return false; }));
    // Under the summary the won level's player stands where he left the level.
    const CGameObject::vector3df wonAt = Player()->GetPosition();
    run.Frames(150);
    EXPECT_LT(Horizontal(Player()->GetPosition() - wonAt), 1.0f) << "the player walks on under the summary";

    run.Tap(kSummaryContinue[0], kSummaryContinue[1]);
    ASSERT_TRUE(run.TapThroughLoading(600));
    ASSERT_EQ(CLevel::GetLevel()->GetFileName(), "pu_mission.lvc");
    // The second level starts with its own 36 pistol rounds and adds every round carried over.
    EXPECT_EQ(PistolRounds(), 36 + carried);

    // From the second level's first frames the pivot stands over the player's right shoulder:
    // within 40 units of his spine across and at the standing view's height of 175 above his feet.
    for (int frame = 0; frame < 30; ++frame)
    {
        const CGameObject::vector3df pivot = PivotFromPlayer();
        EXPECT_LT(Horizontal(pivot), 40.0f) << "frame " << frame;
        EXPECT_NEAR(pivot.Z, 175.0f, 30.0f) << "frame " << frame;
        run.Frame();
    }

    // The door: reached, opened with "Use", and the pivot still beside him while he walks.
    CGameObject* doorObject = CLevel::GetLevel()->FindObject(kDoorId);
    ASSERT_NE(doorObject, nullptr);
    auto* door = dynamic_cast<CDoorComponent*>(doorObject->GetComponent(CDoorComponent::Id));
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 120, [] { return Player()->GetPosition().X >= 900.0f; }));
    EXPECT_LT(Horizontal(PivotFromPlayer()), 40.0f);
    run.Tap(kInteract[0], kInteract[1], 30);
    EXPECT_TRUE(door->IsOpened());
    EXPECT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return Player()->GetPosition().X >= 1200.0f; }))
        << "stopped at " << Player()->GetPosition().X;

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
