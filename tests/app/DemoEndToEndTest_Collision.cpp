// The player's body in the demo level as a person walks it: he stops beside the yard's civilian,
// with the view outside the civilian's body, and at a wall the first-person arms are still drawn.
#include "app/Application.h"
#include "engine/collada/CCameraSceneNode.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "tests/app/DemoPlay.h"
#include "tools/demorun/DemoRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace demorun;

const int kSoldierIds[2] = {6001, 6002};
const int kCivilianId = 6003;
const int kInteract[2] = {850, 410};
// The first-person sleeves' dark grey.
const Rgb kSleeve{35, 35, 35};

CGameObject* Player()
{
    return CLevel::GetLevel()->GetPlayer();
}

float Across(const CGameObject::vector3df& a, const CGameObject::vector3df& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

/// Sleeve pixels in the lower middle of the last frame read back, where the arms hang.
int SleevePixels(const DemoRun& run)
{
    int sleeves = 0;
    for (int y = 360; y < 600; ++y)
        for (int x = 250; x < 600; ++x)
            sleeves += Near(run.At(x, y), kSleeve, 4) ? 1 : 0;
    return sleeves;
}

/// Holds the move stick forward until the player has stood still for ten frames (a wall or a body
/// in the way), at most `limit` frames. True when he stopped.
bool WalkUntilStopped(DemoRun& run, int limit)
{
    CGameObject::vector3df last = Player()->GetPosition();
    int still = 0;
    return run.HoldStickUntil(0, -40, limit,
                              [&]
                              {
                                  const CGameObject::vector3df now = Player()->GetPosition();
                                  still = Across(now, last) < 0.5f ? still + 1 : 0;
                                  last = now;
                                  return still >= 10;
                              });
}

// Walking straight at the yard's civilian the player stops beside him: his body and the civilian's
// do not overlap, and the camera, which rides in the player's head, stays out of the civilian's
// body by more than its near plane, so the view never opens inside him.
TEST(DemoEndToEndCollision, ThePlayerStopsAtTheCivilianWithTheViewOutsideHim)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    // The yard's soldiers out of the way: this walk is about the civilian.
    for (int id : kSoldierIds)
    {
        CDamage damage;
        damage.m_amount = 100000.0f;
        CLevel::GetLevel()->FindObject(id)->ReceiveDamage(damage);
    }
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return Player()->GetPosition().X >= 900.0f; }));
    run.Tap(kInteract[0], kInteract[1], 40);
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 150, [] { return Player()->GetPosition().X >= 1200.0f; }));

    CGameObject* civilian = CLevel::GetLevel()->FindObject(kCivilianId);
    ASSERT_NE(civilian, nullptr);
    ASSERT_FALSE(civilian->IsDead());
    const auto at = [civilian] { return civilian->GetPosition(); };
    for (int leg = 0; leg < 4; ++leg)
    {
        AimAt(run, at, 1.0f, 120);
        ASSERT_TRUE(WalkUntilStopped(run, 300))
            << "the player never stopped, at x " << Player()->GetPosition().X;
    }
    const float apart = Across(Player()->GetPosition(), civilian->GetPosition());
    EXPECT_GE(apart, Player()->GetRadius() + civilian->GetRadius()) << "the bodies overlap";

    CGameCamera* camera = CLevel::GetLevel()->GetGameCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetCameraNode(), nullptr);
    const CGameObject::vector3df eye = camera->GetCameraNode()->getAbsolutePosition();
    const float nearPlane = camera->GetCameraNode()->getNearValue();
    EXPECT_GT(Across(eye, civilian->GetPosition()), civilian->GetRadius() + nearPlane)
        << "the view opens " << Across(eye, civilian->GetPosition()) << " from the civilian's axis";

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

// Walked into a wall and standing there, facing it, the player still sees his arms: the wall
// stands beyond them, and the near plane cuts none of them away.
TEST(DemoEndToEndCollision, TheArmsAreDrawnWithThePlayerAgainstAWall)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    // The arms come up with the weapon as the level starts.
    int inTheOpen = 0;
    for (int i = 0; i < 20 && inTheOpen <= 500; ++i)
    {
        run.Frames(9);
        run.Frame(true);
        inTheOpen = SleevePixels(run);
    }
    ASSERT_GT(inTheOpen, 500) << "no arms drawn at the start";

    // The first room's north wall (y = 1000), straight ahead once the view is turned to it.
    const CGameObject::vector3df from = Player()->GetPosition();
    AimAt(
        run, [&] { return CGameObject::vector3df(from.X, 5000.0f, 0.0f); }, 1.0f, 200);
    ASSERT_TRUE(WalkUntilStopped(run, 400));
    EXPECT_GT(Player()->GetPosition().Y, 900.0f) << "the wall was not reached";
    // The arms sway with their idle clip: most of what shows in the open shows at the wall.
    int atTheWall = 0;
    for (int i = 0; i < 10 && atTheWall <= inTheOpen * 3 / 4; ++i)
    {
        run.Frames(3);
        run.Frame(true);
        atTheWall = SleevePixels(run);
    }
    EXPECT_GT(atTheWall, inTheOpen * 3 / 4);

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
}

} // namespace
