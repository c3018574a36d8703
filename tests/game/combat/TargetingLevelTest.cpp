// The player's targeting in a small written level: the floor and the wall of the player test level,
// targetable soldiers standing in it, the player, and a camera on a null-driver screen of 1024 x 600.
// Each frame runs the arsenal's targeting step alone, with a real frame time of 33 ms.

#include "tests/support/services/CNullPlayerControlServices.h"
#include "tests/support/services/CNullBulletTimeServices.h"
#include "tests/game/actors/PlayerLevelFixture.h"

#include "engine/io/CMemoryStream.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/video/CNullDriver.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerControlServices.h"
#include "tools/gol/GolWriter.h"
#include "tools/gol/TargetableRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"

namespace
{
using playertest::vector3df;
using testsupport::GolBytes;
using testsupport::TargetableBodyRecord;
using testsupport::TargetableRecord;

constexpr int kFrameMs = 33;
constexpr float kPi = 3.14159265358979f;
/// The player's eye: he floats at this height so that the aim ray and the camera ray share a start.
constexpr float kEye = 170.0f;

int FrameTime()
{
    return kFrameMs;
}
int TotalTime()
{
    return 1000;
}

/// Records the crosshair the arsenal hands to the HUD; answers the crouch flag.
struct CrosshairHud : CNullHudServices
{
    int GetMenuDepth() override { return 0; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    bool HudIsCrouching() override { return crouching; }
    void HudSetCrosshairType(int value) override { type = value; }
    void HudSetCrosshairPosition(int x, int y) override
    {
        positionX = x;
        positionY = y;
    }
    void HudSetCrosshairColorTransform(unsigned multiply, unsigned) override { colour = multiply; }
    void HudSetCrosshairScale(float value) override { scale = value; }

    bool crouching = false;
    int type = -1;
    int positionX = -1;
    int positionY = -1;
    unsigned colour = 0;
    float scale = -1.0f;
};

/// The user's aim-assist setting.
struct AimSetting : CNullPlayerControlServices
{
    bool IsAimAssistOn() override { return on; }
    bool on = true;
};

/// A bullet-time clock of a fixed step, active or not.
struct Clock : CNullBulletTimeServices
{
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return step; }
    bool IsActive() override { return active; }
    void Activate(bool) override {}
    void Deactivate() override {}
    int step = 16;
    bool active = false;
};

/// An upright capsule from 10 to 170 above the feet, radius 20; with `head` a sphere of radius 15 at
/// 185 named after the head bone.
TargetableRecord SoldierBodies(bool friendly = false, bool nonHuman = false)
{
    TargetableRecord record;
    record.friendly = friendly;
    record.nonHumanEnemy = nonHuman;
    TargetableBodyRecord body;
    body.length = 160.0f;
    body.radius = 20.0f;
    body.offset[2] = 90.0f;
    record.bodies.push_back(body);
    return record;
}

GolBytes HealthRecord(float health)
{
    GolBytes record;
    record.Float(health).Flag(false).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str("");
    return record;
}

class TargetingLevelTest : public playertest::PlayerLevelFixture
{
protected:
    void SetUp() override
    {
        PlayerLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = m_savedShell;
        shell.getFrameTime = &FrameTime;
        shell.getTotalTime = &TotalTime;
        LEVEL_InstallShellServices(shell);
        m_savedHud = IHudServices::Get();
        IHudServices::Set(&m_hud);
        m_savedSetting = IPlayerControlServices::Get();
        IPlayerControlServices::Set(&m_setting);
        m_savedClock = IBulletTimeServices::Get();
        IBulletTimeServices::Set(&m_clock);

        m_driver.reset(new vitrel::video::CNullDriver(static_cast<vitrel::IDevice*>(nullptr)));
        m_driver->pushRenderTarget(new vitrel::video::CNullDriver::CFramebuffer(m_driver.get(), {1024, 600}));
        m_scene = new CVeshSceneManager(m_driver.get(), nullptr, nullptr, nullptr, nullptr);
        m_savedScene = g_sceneManager;
        g_sceneManager = m_scene;
        m_camera = new vitrel::scene::CCameraSceneNode(-1, vector3df(0, 0, kEye), vector3df(0, 800, kEye));
        m_camera->setAspectRatio(1024.0f / 600.0f);
        m_scene->setActiveCamera(m_camera);

        m_arsenal.SetPlayerObject(Player());
        Component()->RequestAiming(1000000);
        Place(vector3df(0, 0, kEye), 0.0f);
        Look(vector3df(0, 0, kEye), vector3df(0, 800, kEye));
    }

    void TearDown() override
    {
        if (m_scene)
        {
            m_scene->setActiveCamera(nullptr);
            m_camera->drop();
            g_sceneManager = m_savedScene;
            m_scene->drop();
            IHudServices::Set(m_savedHud);
            IPlayerControlServices::Set(m_savedSetting);
            IBulletTimeServices::Set(m_savedClock);
            LEVEL_InstallShellServices(m_savedShell);
        }
        m_arsenal.ClearAllWeapons();
        PlayerLevelFixture::TearDown();
    }

    /// The camera at `from` looking at `at`.
    void Look(const vector3df& from, const vector3df& at)
    {
        m_camera->setPosition(from);
        m_camera->setTarget(at);
        m_camera->updateAbsolutePosition();
        m_camera->onRegisterSceneNode();
    }

    /// A soldier standing at `feet`: actors collision, 100 health, the hit bodies of `bodies`.
    CGameObject* Soldier(const vector3df& feet, const TargetableRecord& bodies = SoldierBodies())
    {
        CGameObject* soldier = AddCharacter(feet, 20.0f);
        auto* health = new CHealthComponent(soldier);
        const GolBytes healthBytes = HealthRecord(100.0f);
        CMemoryStream healthStream(healthBytes.Data().data(), static_cast<unsigned>(healthBytes.Size()),
                                   false);
        health->Load(&healthStream);
        soldier->AddComponent(health);
        health->Init();
        auto* targetable = new CTargetableComponent(soldier);
        soldier->AddComponent(targetable);
        const GolBytes bytes = bodies.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        targetable->Load(&stream);
        targetable->Init();
        EXPECT_FALSE(soldier->IsDead());
        return soldier;
    }

    /// A weapon of `type` with crosshair scales `least` to `most` and `recovery` per second, current.
    void Arm(int type, float least = 1.0f, float most = 3.0f, float recovery = 10.0f)
    {
        auto settings = std::make_unique<CComponentWeapon>();
        settings->m_weaponType = type;
        settings->m_animationGroup = 1;
        settings->m_clipSize = 10;
        settings->m_upgradeItem = 1;
        settings->m_values[0] = least;
        settings->m_values[1] = most;
        settings->m_values[3] = recovery;
        auto* object = new CGameObject(static_cast<short>(9000 + type));
        auto* weapon = new CWeaponComponent(object);
        weapon->SetTemplate(settings.get());
        object->AddComponent(weapon);
        m_settings.push_back(std::move(settings));
        ASSERT_TRUE(m_arsenal.AddWeapon(object));
        m_arsenal.SetCurrentWeaponComponent(weapon);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_arsenal.UpdateTargeting();
    }

    CWeaponManager m_arsenal;
    CrosshairHud m_hud;
    AimSetting m_setting;
    Clock m_clock;
    vitrel::scene::CCameraSceneNode* m_camera = nullptr;
    std::vector<std::unique_ptr<CComponentWeapon>> m_settings;

private:
    boost::intrusive_ptr<vitrel::video::CNullDriver> m_driver;
    CVeshSceneManager* m_scene = nullptr;
    CVeshSceneManager* m_savedScene = nullptr;
    IHudServices* m_savedHud = nullptr;
    IPlayerControlServices* m_savedSetting = nullptr;
    IBulletTimeServices* m_savedClock = nullptr;
    SLevelShellServices m_savedShell;
};

TEST_F(TargetingLevelTest, ATargetUpToSixtyDegreesOffTheAimStaysTheCrosshairTargetAndIsLocked)
{
    // (The soldiers stand 200 short of the ledge's face at y = 1000.)
    // The camera looks straight at a soldier 800 ahead; the aim, from the same point, is turned by
    // the yaw offset, so the angle between the aim and the hit is the offset itself.
    CGameObject* soldier = Soldier(vector3df(0, 800, 0));
    const struct
    {
        float offset;
        bool target;
    } cases[] = {{0.0f, true}, {45.0f, true}, {59.5f, true}, {60.5f, false}, {-75.0f, false}};
    for (const auto& row : cases)
    {
        m_arsenal.ResetTargeting();
        Component()->aimYawOffset = row.offset;
        Frames(1);
        EXPECT_EQ(m_arsenal.crosshairTarget.object, row.target ? soldier : nullptr) << row.offset;
        // Only the crosshair's target is locked.
        EXPECT_EQ(m_arsenal.lockedTarget.object, row.target ? soldier : nullptr) << row.offset;
        if (row.target)
        {
            EXPECT_NEAR(m_arsenal.shotRay.end.Y, 800.0f, 20.0f) << "the shot goes to the soldier";
            EXPECT_EQ(m_arsenal.shotRay.start, m_arsenal.cameraRay.start);
        }
    }
}

TEST_F(TargetingLevelTest, TheFramesAcquisitionCastsFromWhereTheCameraWasMovedThisFrame)
{
    // The soldier 800 ahead is under the crosshair. The camera is then turned to look along +x and
    // left as moved, its placement and view not yet refreshed: the frame's acquisition refreshes
    // them, so its ray runs along +x, past the soldier, and its start is where the camera stands.
    CGameObject* soldier = Soldier(vector3df(0, 800, 0));
    m_arsenal.Update(16);
    ASSERT_EQ(m_arsenal.crosshairTarget.object, soldier);

    m_camera->setPosition(vector3df(0, -50, kEye));
    m_camera->setTarget(vector3df(800, -50, kEye));
    m_arsenal.Update(16);
    EXPECT_EQ(m_arsenal.crosshairTarget.object, nullptr);
    const vector3df along = m_arsenal.cameraRay.end - m_arsenal.cameraRay.start;
    EXPECT_GT(along.X, 9000.0f) << "the ray runs along +x";
    EXPECT_NEAR(along.Y, 0.0f, 1.0f);
}

TEST_F(TargetingLevelTest, WithTheAimAssistOffTheCrosshairShowsTheCameraRaysEndAndTheViewIsNotNudged)
{
    // A soldier 10 degrees to the right of the aim: with the aim assist the aim point is the hit and
    // the view turns toward the body; without it the aim point is the camera ray's end, unmoved.
    const float yaw = -10.0f * kPi / 180.0f;
    CGameObject* soldier = Soldier(vector3df(-800.0f * std::sin(yaw), 800.0f * std::cos(yaw), 0));
    Look(vector3df(0, 0, kEye), soldier->GetPosition() + vector3df(0, 0, kEye));
    const struct
    {
        const char* what;
        bool setting;
        int weaponType;
        bool assisted;
    } cases[] = {
        {"assisted", true, 1, true}, {"setting off", false, 1, false}, {"sniper rifle", true, 5, false}};
    for (const auto& row : cases)
    {
        m_arsenal.ClearAllWeapons();
        Arm(row.weaponType);
        m_setting.on = row.setting;
        m_arsenal.ResetTargeting();
        Component()->aimYawOffset = 0.0f;
        Component()->aimPitch = 0.0f;
        Component()->idleFrames = 5;
        Frames(3);
        ASSERT_EQ(m_arsenal.AimAssist(), row.assisted) << row.what;
        EXPECT_EQ(m_arsenal.crosshairTarget.object, soldier) << row.what;
        if (row.assisted)
        {
            EXPECT_EQ(m_arsenal.aimPoint, m_arsenal.shotRay.end) << row.what;
            EXPECT_LT(Component()->aimYawOffset, 0.0f) << row.what << ": turned right, toward the soldier";
        }
        else
        {
            EXPECT_EQ(m_arsenal.aimPoint, m_arsenal.cameraRay.end) << row.what;
            EXPECT_EQ(Component()->aimYawOffset, 0.0f) << row.what;
            EXPECT_EQ(Component()->aimPitch, 0.0f) << row.what;
        }
    }
}

TEST_F(TargetingLevelTest, ATargetBehindANearerWallIsNotLockedAndTheShotEndsAtTheWall)
{
    // The wall stands at x = -600 facing +x; the player looks along -x (yaw 90) from x = -200 at a
    // soldier at x = -900 behind it.
    Place(vector3df(-200, 0, kEye), 90.0f);
    Look(vector3df(-200, 0, kEye), vector3df(-1200, 0, kEye));
    Soldier(vector3df(-900, 0, 0));
    Frames(2);
    EXPECT_EQ(m_arsenal.crosshairTarget.object, nullptr);
    EXPECT_EQ(m_arsenal.lockedTarget.object, nullptr);
    EXPECT_NEAR(m_arsenal.shotRay.end.X, -600.0f, 0.01f);
    EXPECT_NEAR(m_arsenal.shotRay.end.Y, 0.0f, 0.01f);
    EXPECT_NEAR(m_arsenal.shotRay.end.Z, kEye, 0.01f);
    EXPECT_EQ(m_arsenal.aimPoint, m_arsenal.shotRay.end);

    // Without the wall in the way the same soldier is the target.
    Place(vector3df(-700, 0, kEye), 90.0f);
    Look(vector3df(-700, 0, kEye), vector3df(-1200, 0, kEye));
    Frames(1);
    EXPECT_NE(m_arsenal.crosshairTarget.object, nullptr);
}

TEST_F(TargetingLevelTest, ALockTheCrosshairHasLeftIsKeptInSightAndDroppedWhenAWallComesBetween)
{
    // A soldier stands at (-900, 300), beyond the wall's end (x = -600, y in [-200, 200]). The player
    // at (-200, 600) looks straight at him and locks him; then the player steps to `to` and looks 30
    // units beside the body (radius 20): the crosshair has left him, the lock test's capsule of 40
    // still touches him, and only the line of sight decides. From (-200, 700) the line passes the
    // wall's end at y = 471; from (-200, -100) it crosses the wall at y = 129.
    const vector3df feet(-900, 300, 0);
    CGameObject* soldier = Soldier(feet);
    const struct
    {
        const char* what;
        vector3df to;
        bool kept;
    } cases[] = {{"in sight", vector3df(-200, 700, kEye), true},
                 {"behind the wall", vector3df(-200, -100, kEye), false}};
    for (const auto& row : cases)
    {
        m_arsenal.ResetTargeting();
        Place(vector3df(-200, 600, kEye), 90.0f);
        Look(vector3df(-200, 600, kEye), feet + vector3df(0, 0, kEye));
        Frames(1);
        ASSERT_EQ(m_arsenal.crosshairTarget.object, soldier) << row.what;
        ASSERT_EQ(m_arsenal.lockedTarget.object, soldier) << row.what;

        Place(row.to, 90.0f);
        Look(row.to, feet + vector3df(0, 30, kEye));
        Frames(1);
        EXPECT_EQ(m_arsenal.crosshairTarget.object, nullptr) << row.what;
        EXPECT_EQ(m_arsenal.lockedTarget.object, row.kept ? soldier : nullptr) << row.what;
        if (row.kept)
        {
            EXPECT_NEAR(m_arsenal.shotRay.end.X, feet.X, 20.5f) << row.what << ": the shot goes to his body";
            EXPECT_NEAR(m_arsenal.shotRay.end.Y, feet.Y, 20.5f) << row.what;
        }
        else
            EXPECT_EQ(m_arsenal.aimPoint, m_arsenal.cameraRay.end) << row.what;
    }
}

TEST_F(TargetingLevelTest, TheWideSearchWaitsForAMoveALookOrAnEarlierLock)
{
    // A soldier 50 to the side of the aim: the camera ray (no radius) misses him, the wide search's
    // capsule of 40 around the aim ray reaches his body (radius 20), and with nothing between them
    // the lock holds and the shot ray ends on his body.
    Soldier(vector3df(50, 800, 0));
    Frames(3);
    EXPECT_FALSE(m_arsenal.searchArmed);
    EXPECT_EQ(m_arsenal.aimPoint, m_arsenal.cameraRay.end) << "no search before a move";

    Component()->moveX = 3.0f;
    Frames(1);
    EXPECT_TRUE(m_arsenal.searchArmed);
    EXPECT_NEAR(m_arsenal.aimPoint.X, 50.0f, 20.0f) << "the search found the body";
    EXPECT_NEAR(m_arsenal.aimPoint.Y, 800.0f, 20.0f);
    EXPECT_NE(m_arsenal.lockedTarget.object, nullptr) << "a clear line of sight keeps the search's lock";

    // A look around by hand arms it too.
    Component()->moveX = 0.0f;
    m_arsenal.ResetTargeting();
    Frames(1);
    EXPECT_EQ(m_arsenal.aimPoint, m_arsenal.cameraRay.end);
    m_arsenal.SetManualLook();
    Frames(1);
    EXPECT_NEAR(m_arsenal.aimPoint.X, 50.0f, 20.0f);

    // A lock the crosshair made arms the search as well.
    Component()->moveX = 0.0f;
    m_arsenal.ResetTargeting();
    Look(vector3df(0, 0, kEye), vector3df(50, 800, kEye));
    Frames(1);
    EXPECT_NE(m_arsenal.crosshairTarget.object, nullptr);
    EXPECT_TRUE(m_arsenal.searchArmed);
    // Without that lock the search finds him again.
    m_arsenal.lockedTarget = TTarget();
    Look(vector3df(0, 0, kEye), vector3df(0, 800, kEye));
    Frames(1);
    EXPECT_NEAR(m_arsenal.aimPoint.X, 50.0f, 20.0f);
}

TEST_F(TargetingLevelTest, TheNudgeTurnsTheShortWayRoundAtMostItsStepPerFrame)
{
    // A soldier 800 away 20 degrees off the player's yaw, the short way round (the bias of
    // 1750 / distance is about 2 degrees and does not change the side); each frame turns at most
    // 0.016 x 33 ms toward him.
    const struct
    {
        float playerYaw;
        float soldierYaw;
        float direction;
    } cases[] = {{10.0f, 350.0f, -1.0f}, {170.0f, 190.0f, 1.0f}, {-170.0f, 170.0f, -1.0f}};
    const float step = 0.016f * kFrameMs;
    for (const auto& row : cases)
    {
        Place(vector3df(0, 0, kEye), row.playerYaw);
        const float yaw = row.soldierYaw * kPi / 180.0f;
        const vector3df feet(-800.0f * std::sin(yaw), 800.0f * std::cos(yaw), 0);
        CGameObject* soldier = Soldier(feet);
        Look(vector3df(0, 0, kEye), feet + vector3df(0, 0, kEye));
        m_arsenal.ResetTargeting();
        Component()->aimYawOffset = 0.0f;
        Component()->idleFrames = 2;
        for (int frame = 1; frame <= 5; ++frame)
        {
            Frames(1);
            ASSERT_EQ(m_arsenal.lockedTarget.object, soldier) << row.soldierYaw << " " << frame;
            EXPECT_NEAR(Component()->aimYawOffset, row.direction * step * static_cast<float>(frame), 1e-4f)
                << row.playerYaw << " to " << row.soldierYaw << ", frame " << frame;
        }

        // Just after a look input (idle frames 1) the view is left alone.
        Component()->idleFrames = 1;
        const float before = Component()->aimYawOffset;
        Frames(1);
        EXPECT_EQ(Component()->aimYawOffset, before);
        soldier->SetVisible(false);
    }
}

TEST_F(TargetingLevelTest, AnAimRayStartsAtTheWeaponNodeWithoutAMuzzleAndAVerticalOneIsNotPulledBack)
{
    Arm(1);
    CWeaponComponent* weapon = m_arsenal.GetCurrentWeaponComponent();
    auto* node = new vitrel::scene::CCameraSceneNode(-1, vector3df(0, 100, kEye), vector3df(0, 200, kEye));
    weapon->GetOwner()->SetSceneNode(node);
    node->updateAbsolutePosition();

    vitrel::core::line3d<float> ray;
    CZone* zone = nullptr;
    // Level aim: the start, 100 ahead of the player (radius 30), is pulled back by 100 - 30 + 5, to
    // 25 ahead.
    m_arsenal.GetAimRay(ray, zone);
    EXPECT_NEAR(ray.start.Y, 25.0f, 1e-3f);
    EXPECT_NEAR(ray.start.X, 0.0f, 1e-3f);
    EXPECT_NEAR(ray.end.Y, 100.0f + 10000.0f, 0.5f);

    // Straight up: nothing horizontal to pull along; the start stays at the node.
    Component()->aimPitch = 90.0f;
    m_arsenal.GetAimRay(ray, zone);
    EXPECT_EQ(ray.start, vector3df(0, 100, kEye));
    EXPECT_TRUE(std::isfinite(ray.end.Z));
    weapon->GetOwner()->SetSceneNode(nullptr);
    node->drop();
}

TEST_F(TargetingLevelTest, AnAkimboPairAimsFromTheMuzzleOfTheHandThatFiresNext)
{
    Arm(1);
    CWeaponComponent* weapon = m_arsenal.GetCurrentWeaponComponent();
    auto* right = new vitrel::scene::CCameraSceneNode(-1, vector3df(10, 100, kEye), vector3df(10, 200, kEye));
    auto* left =
        new vitrel::scene::CCameraSceneNode(-1, vector3df(-10, 100, kEye), vector3df(-10, 200, kEye));
    right->updateAbsolutePosition();
    left->updateAbsolutePosition();
    weapon->muzzleNode = right;
    weapon->leftMuzzleNode = left;
    // Straight up, so that the start is not pulled back and is the muzzle itself.
    Component()->aimPitch = 90.0f;
    const struct
    {
        const char* what;
        bool akimbo;
        bool rightNext;
        bool leftHidden;
        float startX;
    } cases[] = {
        {"an akimbo pair whose right hand fires next", true, true, false, 10.0f},
        {"an akimbo pair whose left hand fires next", true, false, false, -10.0f},
        {"an akimbo pair with its left gun hidden", true, false, true, 10.0f},
        {"a single gun", false, false, false, 10.0f},
    };
    for (const auto& c : cases)
    {
        m_settings.back()->m_dual = c.akimbo;
        weapon->rightHandNext = c.rightNext;
        weapon->leftHidden = c.leftHidden;
        vitrel::core::line3d<float> ray;
        CZone* zone = nullptr;
        m_arsenal.GetAimRay(ray, zone);
        EXPECT_EQ(ray.start, vector3df(c.startX, 100, kEye)) << c.what;
    }
    weapon->muzzleNode = weapon->leftMuzzleNode = nullptr;
    right->drop();
    left->drop();
}

TEST_F(TargetingLevelTest, TheCrosshairTypeColourAndSpreadFollowTheTargetAndThePlayer)
{
    CGameObject* enemy = Soldier(vector3df(0, 800, 0));
    CGameObject* friendly = Soldier(vector3df(300, 800, 0), SoldierBodies(true, false));
    CGameObject* beast = Soldier(vector3df(600, 800, 0), SoldierBodies(false, true));
    Arm(1, 1.0f, 3.0f, 10.0f);
    const unsigned white = 0xffffffffu;
    const unsigned red = 0xffff0000u;
    const struct
    {
        const char* what;
        bool aiming;
        bool crouching;
        CGameObject* locked;
        int head;
        CGameObject* target;
        int type;
        unsigned colour;
    } cases[] = {
        {"nothing", true, false, nullptr, 0, nullptr, 1, white},
        {"not aiming", false, false, enemy, 0, enemy, 0, white},
        {"crouching", true, true, enemy, 0, enemy, 0, white},
        {"lock on the body", true, false, enemy, 0, enemy, 1, red},
        {"lock on the head", true, false, enemy, 1, nullptr, 3, red},
        {"friendly under the crosshair", true, false, nullptr, 0, friendly, 2, white},
        {"non-human enemy under the crosshair", true, false, nullptr, 0, beast, 1, red},
        {"enemy under the crosshair, no lock", true, false, nullptr, 0, enemy, 1, white},
    };
    for (const auto& row : cases)
    {
        Component()->aimTimer = row.aiming ? 1000 : 0;
        m_hud.crouching = row.crouching;
        m_arsenal.lockedTarget = TTarget();
        m_arsenal.lockedTarget.object = row.locked;
        m_arsenal.lockedTarget.isHeadShot = row.head;
        m_arsenal.crosshairTarget = TTarget();
        m_arsenal.crosshairTarget.object = row.target;
        m_arsenal.DrawCrosshair(0);
        EXPECT_EQ(m_hud.type, row.type) << row.what;
        EXPECT_EQ(m_hud.colour, row.colour) << row.what;
    }

    // The money bag's animation group hides it; a sniper rifle hides it and sets nothing else.
    Component()->aimTimer = 1000;
    m_hud.crouching = false;
    Animation()->weaponAnimGroup = 7;
    m_arsenal.DrawCrosshair(0);
    EXPECT_EQ(m_hud.type, 4);
    EXPECT_EQ(m_hud.colour, white);
    Animation()->weaponAnimGroup = 1;

    // Spread: it recovers by dt x recovery / 1000 within [least, most]; moving raises the least by
    // 1.4, bullet time lowers it by 0.8, and the least never passes the most.
    const struct
    {
        const char* what;
        float least;
        float most;
        float spread;
        bool moving;
        bool bulletTime;
        float expected;
    } spreads[] = {
        {"recovers", 1.0f, 3.0f, 2.0f, false, false, 2.0f - 16.0f * 10.0f / 1000.0f},
        {"stops at the least", 1.0f, 3.0f, 1.1f, false, false, 1.0f},
        {"capped at the most", 1.0f, 3.0f, 5.0f, false, false, 3.0f},
        {"moving raises the least", 1.0f, 3.0f, 1.2f, true, false, 1.4f},
        {"bullet time lowers it", 1.0f, 3.0f, 0.5f, false, true, 0.8f},
        {"moving in bullet time", 1.0f, 3.0f, 0.5f, true, true, 1.4f * 0.8f},
        {"the least never passes the most", 2.0f, 2.5f, 1.0f, true, false, 2.5f},
    };
    for (const auto& row : spreads)
    {
        m_arsenal.ClearAllWeapons();
        Arm(1, row.least, row.most, 10.0f);
        m_arsenal.crosshairSpread = row.spread;
        Component()->controlVelocity = row.moving ? vector3df(0.1f, 0, 0) : vector3df(0, 0, 0);
        m_clock.active = row.bulletTime;
        m_arsenal.DrawCrosshair(0);
        EXPECT_FLOAT_EQ(m_arsenal.crosshairSpread, row.expected) << row.what;
        EXPECT_FLOAT_EQ(m_hud.scale, row.expected) << row.what;
    }
    m_clock.active = false;
    Component()->controlVelocity = vector3df(0, 0, 0);

    m_arsenal.ClearAllWeapons();
    Arm(5);
    m_hud.type = -1;
    m_hud.colour = 0;
    m_arsenal.DrawCrosshair(0);
    EXPECT_EQ(m_hud.type, 4) << "sniper";
    EXPECT_EQ(m_hud.colour, 0u) << "nothing else for the sniper rifle";
}

} // namespace
