#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/core/triangle3d.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CGameCamera.h"
#include "engine/io/CMemoryStream.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"
#include "tests/game/fx/NodeFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullSoundServices.h"

namespace
{

using namespace vitrel;
using scenetest::vector3df;

/// An empty node with a unique id, as the characters' bone nodes have.
class UidNode : public scene::CEmptySceneNode
{
public:
    explicit UidNode(std::string uid) : m_uid(std::move(uid)) {}
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

/// Records the HUD calls in order; the menu depth is set by the test.
class RecordingHud : public CNullHudServices
{
public:
    int GetMenuDepth() override { return depth; }
    bool HasHud() override { return true; }
    void HudShowAll() override { calls += "showAll "; }
    void HudHideAll() override { calls += "hideAll "; }
    void HudShowCrosshair(bool show) override { calls += show ? "crosshair+ " : "crosshair- "; }
    void HudShowKillerInfo() override { calls += "killerInfo "; }
    void HudEnableSniperMode(bool enable) override { calls += enable ? "sniper+ " : "sniper- "; }
    void HudSniperZoomOut() override { calls += "zoomOut "; }
    void HudHideTextHint() override { calls += "hideHint "; }
    void SetButtonVisible(int id, bool visible) override
    {
        calls += "button" + std::to_string(id) + (visible ? "+ " : "- ");
    }
    bool HasCustomizeControls() override { return true; }
    void CustomizeControlsHideUnneededStuff() override { calls += "hideUnneeded "; }
    void CustomizeControlsRefreshButtons() override { calls += "refresh "; }

    int depth = 1;
    std::string calls;
};

/// Keeps the last listener placement.
class RecordingSound : public CNullSoundServices
{
public:
    void SetListenerPos(const vector3df& p, const vector3df& f, const vector3df& u) override
    {
        position = p;
        front = f;
        up = u;
        ++calls;
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    vector3df position, front, up;
    int calls = 0;
};

// The application clock the camera reads.
int s_totalMs = 0;
int s_frameMs = 33;

class GameCameraTest : public fxtest::NodeFixture
{
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        g_nRandomSeed = 777;
        SLevelShellServices shell;
        shell.getTotalTime = []() { return s_totalMs; };
        shell.getFrameTime = []() { return s_frameMs; };
        LEVEL_InstallShellServices(shell);
        s_totalMs = 0;
        s_frameMs = 33;
        IHudServices::Set(&hud);

        level = std::make_unique<CLevel>();
        bulletTime = std::make_unique<CBulletTime>();
        // As the loading state starts a level: opening its file (none here) makes the level's
        // collision world and zones manager.
        level->InitLoading("missing.lvc");

        writeBytes("cam.vdae", fxtest::camerasScene({"cam"}));
        camera = new CGameCamera();
        camera->SetSceneNode(ConstructColladaScene("cam.vdae"));
        level->SetGameCamera(camera);
        // As the level initialises it: as a game object.
        static_cast<CGameObject*>(camera)->Init(nullptr);
        camera->Update(0);

        player = makeCharacter(true);
        component = new PlayerComponent(player);
        player->AddComponent(component);
        camera->setTarget(player, 0.0f, 180.0f, vector3df(0, 0, 1));
    }
    void TearDown() override
    {
        manager->setActiveCamera(nullptr);
        CGameCamera::s_animObject = nullptr;
        delete camera;
        characters.clear();
        bulletTime.reset();
        level.reset();
        IHudServices::Set(nullptr);
        LEVEL_InstallShellServices(SLevelShellServices());
        NodeFixture::TearDown();
    }

    /// A character at the origin; with `bones` its node carries the right upper arm at
    /// (17, 6, 150), the neck at (0, 0, 160) and the head at (0, 5, 170).
    CGameObject* makeCharacter(bool bones)
    {
        characters.push_back(std::make_unique<CGameObject>(1));
        CGameObject* object = characters.back().get();
        auto* node = new scene::CEmptySceneNode(-1);
        if (bones)
        {
            const struct
            {
                const char* uid;
                vector3df at;
            } parts[] = {{"Bip01_R_UpperArm-node", {17, 6, 150}},
                         {"Bip01_Neck-node", {0, 0, 160}},
                         {"Bip01_Head-node", {0, 5, 170}}};
            for (const auto& part : parts)
            {
                auto* bone = new UidNode(part.uid);
                bone->setPosition(part.at);
                node->addChild(bone);
                bone->drop();
            }
        }
        object->SetSceneNode(node);
        manager->getRootSceneNode()->addChild(node);
        object->SetPosition(vector3df(0, 0, 0));
        node->updateAbsolutePosition(true);
        return object;
    }

    /// Moves the character by `velocity` units per second over one frame.
    void move(CGameObject* object, const vector3df& velocity, int ms = 33)
    {
        object->SetPosition(object->GetPosition() + velocity * (static_cast<float>(ms) / 1000.0f));
        object->GetSceneNode()->updateAbsolutePosition(true);
    }

    template <class Event>
    void send(const Event& event)
    {
        camera->onEvent(&event, nullptr);
    }

    /// One level frame of `ms` of application time: bullet time's clock, then the camera with
    /// the scaled step.
    void frame(int ms = 33)
    {
        s_frameMs = ms;
        s_totalMs += ms;
        bulletTime->Update(static_cast<float>(ms));
        camera->Update(bulletTime->GetTimeDelta());
    }

    RecordingHud hud;
    std::unique_ptr<CLevel> level;
    std::unique_ptr<CBulletTime> bulletTime;
    std::vector<std::unique_ptr<CGameObject>> characters;
    CGameCamera* camera = nullptr;
    CGameObject* player = nullptr;
    PlayerComponent* component = nullptr;
};

TEST_F(GameCameraTest, InitTakesTheSceneCameraMakesItActiveAndResetsIt)
{
    collada::CCameraSceneNode* node = camera->GetCameraNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->getUID(), "cam");
    EXPECT_TRUE(camera->IsActiveCamera());
    // 75 degrees of the game's field of view: 50 vertical degrees.
    EXPECT_NEAR(node->getFOV(), 50.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_EQ(node->getNearValue(), 10.0f);
    EXPECT_EQ(node->getFarValue(), 50000.0f);
    EXPECT_EQ(camera->GetZoomRatio(), 1.0f);
}

TEST_F(GameCameraTest, RollFollowsTheYawRate)
{
    struct Case
    {
        float degreesPerFrame;
        float roll;
    };
    // At 33 ms: 12 degrees a frame is 363.6 per second, 6 is 181.8 (10 − 20 × 541.8 / 720).
    const Case cases[] = {{-12.0f, 10.0f}, {-20.0f, 10.0f}, {0.0f, 0.0f}, {6.0f, -5.0505f}, {12.0f, -10.0f}};
    for (const Case& c : cases)
    {
        camera->ResetInterpolation();
        float yaw = 0.0f;
        for (int i = 0; i < 12; ++i)
        {
            yaw += c.degreesPerFrame;
            player->SetRotation(vector3df(0, 0, yaw));
            frame();
        }
        EXPECT_NEAR(camera->GetRotation().Y, c.roll, 1e-2f) << c.degreesPerFrame;
        EXPECT_NEAR(camera->GetRotation().Z, yaw, 1e-3f) << c.degreesPerFrame;
    }
}

TEST_F(GameCameraTest, DistanceBehindFollowsSpeedAimPitchAndState)
{
    struct Case
    {
        const char* name;
        float speedForward;
        float pitch;
        bool aiming;
        int state;
        int specialJumpKind;
        float distance;
    };
    const Case cases[] = {
        {"standing", 0, 0, false, 0, 0, -210.0f * 0.9f},
        {"running forward at 360", 360, 0, false, 0, 0, -245.0f * 0.9f},
        {"backing off at 260", -260, 0, false, 0, 0, -185.0f * 0.9f},
        {"aiming level", 0, 0, true, 0, 0, -210.0f * 0.75f},
        {"aiming 45 up", 0, 45, true, 0, 0, -210.0f * 0.6f},
        {"aiming 60 down counts as 45", 0, -60, true, 0, 0, -210.0f * 0.6f},
        {"pitch 30.7 counts as 30", 0, 30.7f, false, 0, 0, -210.0f * 0.7f},
        {"head-butt", 0, 0, false, 1, 0, -210.0f * 0.33f},
        {"special jump of kind 2", 0, 0, false, 9, 2, -210.0f * 0.4f},
        {"special jump of kind 3", 0, 0, false, 9, 3, -210.0f * 0.9f},
        {"head-butt backing off at 5000 is held at 10", -5000, 0, false, 1, 0, -10.0f},
    };
    for (const Case& c : cases)
    {
        component->aimPitch = c.pitch;
        component->aimTimer = c.aiming ? 100000 : 0;
        component->state = c.state;
        component->specialJumpIndex = c.specialJumpKind;
        camera->ResetInterpolation();
        for (int i = 0; i < 5; ++i)
        {
            move(player, vector3df(0, c.speedForward, 0));
            frame();
        }
        EXPECT_NEAR(camera->GetRequestedDistance(), c.distance, 0.05f) << c.name;
    }
    // Held at 10 the end of the sweep is its start, 10 behind the pivot: the camera stays there.
    vector3df aim = component->GetAimVector();
    aim.rotateXYBy(3.0);
    const vector3df start = camera->GetPivot() - aim * 10.0f;
    EXPECT_NEAR((camera->GetCameraPosition() - start).getLength(), 0.0f, 1e-3f);
}

TEST_F(GameCameraTest, TheCollisionSweepCanBringTheCameraNearerThanItsDistance)
{
    for (int i = 0; i < 3; ++i)
        frame();
    const float pivotY = camera->GetPivot().Y;
    // A wall across the view 60 behind the pivot: the sphere of 15 touches it with its centre 45
    // behind and stops 0.05 sphere radii (0.75) short of that contact.
    const float wallY = pivotY - 60.0f;
    // Its collision record: static, enabled, no name, no links, one brick triangle facing +Y.
    CMemoryStream record(64);
    record.WriteBool(true);
    record.WriteBool(true);
    record.WriteBool(false);
    record.WriteShort(0);
    record.WriteInt(0);
    record.WriteInt(1);
    for (const vector3df& corner :
         {vector3df(-1000, wallY, -1000), vector3df(1000, wallY, -1000), vector3df(0, wallY, 2000)})
        record.Write(corner);
    record.WriteChar(9);
    record.SetPos(0);
    CGameObject wall(1);
    auto* mesh = new CCollisionComponent(&wall);
    mesh->Load(&record);
    wall.AddComponent(mesh);
    wall.Init(nullptr);
    // Once the samples from before the wall have left the 250 ms window.
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_NEAR(camera->GetCameraPosition().Y, pivotY - 44.25f, 0.05f);
    EXPECT_NEAR(camera->GetRequestedDistance(), -189.0f, 0.05f);
}

TEST_F(GameCameraTest, OnlyTheLargestShakeAppliesAndOnlyWhileTheTargetIsVisible)
{
    frame();
    camera->StartShakeEffect(250, 1.0f, 2.0f);
    camera->StartShakeEffect(250, 3.0f, 0.5f);

    player->SetVisible(false);
    frame();
    ASSERT_EQ(camera->GetShakeEffects().size(), 2u);
    EXPECT_EQ(camera->GetShakeEffects()[0].timeLeft, 250);
    EXPECT_NEAR(camera->GetRotation().X, 0.0f, 1e-5f);
    EXPECT_NEAR(camera->GetRotation().Z, 0.0f, 1e-5f);

    player->SetVisible(true);
    frame();
    const float T = static_cast<float>(bulletTime->GetPlayTime());
    EXPECT_EQ(camera->GetShakeEffects()[1].timeLeft, 217);
    EXPECT_NEAR(camera->GetRotation().Z, 3.0f * std::cos(T), 1e-4f);
    EXPECT_NEAR(camera->GetRotation().X, 2.0f * std::sin(T), 1e-4f);
    for (int i = 0; i < 7; ++i)
        frame();
    EXPECT_TRUE(camera->GetShakeEffects().empty());
}

TEST_F(GameCameraTest, TheDeathCameraEndsAfter1500MsOfApplicationTimeUnderBulletTime)
{
    CGameObject* enemy = makeCharacter(true);
    frame();
    hud.calls.clear();
    camera->StartDeathCamera(enemy);
    ASSERT_EQ(camera->GetCameraState(), 3);
    EXPECT_EQ(hud.calls, "hideAll ");
    EXPECT_TRUE(bulletTime->IsActive());
    // 46 frames of 33 ms make 1518 ms; the game saw about half of that.
    for (int i = 0; i < 46; ++i)
        frame();
    EXPECT_EQ(camera->GetCameraState(), 3);
    EXPECT_LT(bulletTime->GetPlayTime(), 1500 / 2 + 300);
    frame();
    EXPECT_EQ(camera->GetCameraState(), 0);
    // Bullet time was off before: the end switches it off again.
    EXPECT_EQ(bulletTime->state, CBulletTime::BT_LEAVING);
    EXPECT_EQ(hud.calls, "hideAll showAll ");
}

TEST_F(GameCameraTest, SetStateToTheSameStateRepeatsItsSteps)
{
    CGameObject* killer = makeCharacter(true);
    hud.calls.clear();
    // Hiding the killer's info holds for the first entry only; entering again shows it.
    camera->StartKillCamera(killer, true);
    EXPECT_EQ(hud.calls, "crosshair- hideAll refresh ");
    hud.calls.clear();
    camera->SetState(2);
    EXPECT_EQ(hud.calls, "showAll crosshair+ hideUnneeded crosshair- hideAll killerInfo refresh ");

    camera->StartDeathCamera(killer);
    ASSERT_EQ(bulletTime->state, CBulletTime::BT_ENTERING);
    camera->SetState(3);
    EXPECT_EQ(bulletTime->state, CBulletTime::BT_LEAVING);
}

TEST_F(GameCameraTest, ASwipeSpinsTheDisplayedObjectOnlyWithTheHudAlone)
{
    CGameObject* shown = makeCharacter(false);
    CGameCamera::s_animObject = shown;
    hud.depth = 2;
    send(EvTouchScreenPress(100, 50, 7, true));
    send(EvTouchScreenMove(200, 50, 7));
    EXPECT_EQ(camera->GetSpinSpeed(), 0.0f);

    hud.depth = 1;
    send(EvTouchScreenPress(100, 50, 7, true));
    send(EvTouchScreenMove(200, 50, 7));
    EXPECT_FLOAT_EQ(camera->GetSpinSpeed(), -30.0f);
    send(EvTouchScreenPress(200, 50, 7, false));
    send(EvTouchScreenMove(300, 50, 7));
    EXPECT_FLOAT_EQ(camera->GetSpinSpeed(), -30.0f);

    frame();
    EXPECT_FLOAT_EQ(shown->GetRotation().Z, -15.0f);
    // 0.3 % per ms over 33 ms.
    EXPECT_NEAR(camera->GetSpinSpeed(), -30.0f + 30.0f * 0.003f * 33.0f, 1e-4f);
}

TEST_F(GameCameraTest, FramesWithoutTimeAndCharactersWithoutBonesAreSafe)
{
    for (int i = 0; i < 3; ++i)
    {
        move(player, vector3df(0, 100, 0));
        frame();
    }
    const vector3df velocity = camera->GetSmoothedVelocity();
    const float yawRate = camera->GetSmoothedYawRate();
    // No time in the frame: that frame's speed and turn samples are left out.
    move(player, vector3df(0, 100, 0));
    player->SetRotation(vector3df(0, 0, 40));
    s_frameMs = 0;
    camera->Update(0);
    EXPECT_EQ(camera->GetSmoothedVelocity(), velocity);
    EXPECT_EQ(camera->GetSmoothedYawRate(), yawRate);
    EXPECT_TRUE(std::isfinite(camera->GetCameraPosition().Y));

    // A character without an upper arm, facing the way the last shoulder offset was measured (yaw
    // 40), keeps that offset, (17, 6) over the character's feet.
    CGameObject* plain = makeCharacter(false);
    plain->AddComponent(new PlayerComponent(plain));
    plain->SetPosition(vector3df(500, 0, 0));
    plain->SetRotation(vector3df(0, 0, 40));
    camera->setTarget(plain, 0.0f, 180.0f, vector3df(0, 0, 1));
    for (int i = 0; i < 3; ++i)
    {
        move(plain, vector3df(100, 0, 0));
        frame();
    }
    const vector3df pivot = camera->GetPivot() - plain->GetPosition();
    EXPECT_NEAR(pivot.X, 17.0f, 1e-3f);
    EXPECT_NEAR(pivot.Y, 6.0f, 1e-3f);
    EXPECT_NEAR(pivot.Z, 175.0f, 1e-3f);

    // Fights and orbits without both characters and their neck nodes are ignored.
    CGameObject* fighter = makeCharacter(true);
    CGameObject* boneless = makeCharacter(false);
    camera->StartMeleeCombatCamera(fighter, nullptr);
    camera->StartMeleeCombatCamera(fighter, boneless);
    camera->StartDogFightCamera(nullptr, fighter);
    camera->StartKillCamera(boneless, false);
    camera->StartDeathCamera(nullptr);
    EXPECT_EQ(camera->GetCameraState(), 0);
    frame();
    camera->StartDogFightCamera(fighter, makeCharacter(true));
    EXPECT_EQ(camera->GetCameraState(), 5);
    frame();
}

TEST_F(GameCameraTest, LookToWithoutTimeHoldsAndTheFieldOfViewMovesAtItsSpeed)
{
    scene::ISceneNode* node = camera->GetSceneNode();
    frame();
    const core::quaternion before = node->getRotation();
    camera->LookTo(vector3df(1000, 0, 0), 0);
    frame();
    EXPECT_EQ(camera->GetCameraState(), 1);
    EXPECT_EQ(node->getRotation(), before);

    // 60 degrees at 30 per second: 40 and 20 vertical degrees; from 50 it takes 500 ms.
    camera->SetFovInterpolation(60.0f, 30.0f);
    const float degrees = 3.14159265f / 180.0f;
    frame(100);
    EXPECT_NEAR(camera->GetCameraNode()->getFOV(), 48.0f * degrees, 1e-4f);
    for (int i = 0; i < 5; ++i)
        frame(100);
    EXPECT_NEAR(camera->GetCameraNode()->getFOV(), 40.0f * degrees, 1e-5f);
    EXPECT_NEAR(camera->GetZoomRatio(), 0.8f, 1e-4f);
    camera->m_targetFov = 44.0f * degrees;
    frame(100);
    EXPECT_NEAR(camera->GetCameraNode()->getFOV(), 42.0f * degrees, 1e-4f);
}

TEST_F(GameCameraTest, TheListenerFacesTheAimAndTheObjectManagerMakesTheCamera)
{
    RecordingSound sound;
    ISoundServices* saved = ISoundServices::Get();
    ISoundServices::Set(&sound);
    player->SetRotation(vector3df(0, 0, 90));
    player->SetPosition(vector3df(100, 0, 0));
    player->GetSceneNode()->updateAbsolutePosition(true);
    frame();
    EXPECT_EQ(sound.calls, 1);
    const vector3df expected = camera->GetCameraPosition();
    EXPECT_NEAR((sound.position - expected).getLength(), 0.0f, 1e-3f);
    // Yaw 90: the aim's front is −X.
    EXPECT_NEAR(sound.front.X, -1.0f, 1e-4f);
    EXPECT_NEAR(sound.front.Y, 0.0f, 1e-4f);
    EXPECT_NEAR(sound.up.Z, 1.0f, 1e-4f);
    ISoundServices::Set(saved);

    CGameObjectManager objects(nullptr);
    std::unique_ptr<CGameObject> made(
        objects.CreateObject(CGameObjectManager::kGameCameraTemplateId, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<CGameCamera*>(made.get()), nullptr);
}

TEST_F(GameCameraTest, CameraAnimationsPlayOnTheObjectsOwnAnimationComponent)
{
    EXPECT_EQ(camera->GetSpeedToMachTime(0, 500), 1.0f);
    EXPECT_TRUE(camera->IsCurrentAnimFinished());
    camera->PlayCameraAnimation("shot", true);

    auto* animation = new CAnimationComponent(camera);
    camera->AddComponent(animation);
    animation->AddClip("idle", 1000);
    animation->AddClip("shot", 2000);
    EXPECT_TRUE(camera->IsCurrentAnimFinished());
    camera->PlayCameraAnimation("missing", true);
    EXPECT_FALSE(animation->HasCurrentAnimation());

    camera->PlayCameraAnimationForTime("shot", false, 500);
    ASSERT_TRUE(animation->HasCurrentAnimation());
    EXPECT_EQ(animation->GetCurrentAnimation().id, 1);
    EXPECT_EQ(animation->GetCurrentAnimation().speed, 4.0f);
    EXPECT_FALSE(camera->IsCurrentAnimFinished());
    animation->Update(500);
    EXPECT_TRUE(camera->IsCurrentAnimFinished());

    camera->PlayCameraAnimation(0, true);
    EXPECT_TRUE(animation->GetCurrentAnimation().loop);
    animation->Update(5000);
    EXPECT_FALSE(camera->IsCurrentAnimFinished());
}

TEST_F(GameCameraTest, TheKillCameraBlendsInOverApplicationTimeAndOrbitsWithGameTime)
{
    CGameObject* killer = makeCharacter(true);
    killer->SetRotation(vector3df(0, 0, 30));
    frame();
    camera->StartKillCamera(killer, false);
    ASSERT_EQ(camera->GetCameraState(), 2);
    // 33 ms of application time but 10 of game time a frame.
    s_frameMs = 33;
    std::vector<float> yaws;
    for (int i = 0; i < 27; ++i)
    {
        camera->Update(10);
        yaws.push_back(camera->GetRotation().Z);
    }
    // The blend reaches 800 ms on the 25th frame (825 ms); the orbit turns from the next one on,
    // 0.6 degrees a frame.
    EXPECT_NEAR(yaws[24] - yaws[0], 0.0f, 1e-3f);
    EXPECT_NEAR(yaws[25] - yaws[24], 0.6f, 1e-3f);
    EXPECT_NEAR(yaws[26] - yaws[25], 0.6f, 1e-3f);
    // The kill camera never ends by itself.
    EXPECT_EQ(camera->GetCameraState(), 2);
    camera->SwitchToPlayerCamera();
    EXPECT_EQ(camera->GetCameraState(), 0);
}

TEST_F(GameCameraTest, TheHeadBobRunsOnlyWhileMovingAtSpeed)
{
    struct Case
    {
        const char* name;
        float speed;
        bool moving;
        bool bobEnabled;
        bool bobs;
    };
    const Case cases[] = {
        {"walking", 100, true, true, true},
        {"sliding without the moving flag", 100, false, true, false},
        {"bob switched off", 100, true, false, false},
        {"creeping below 5 a second counts as standing", 3, true, true, false},
    };
    for (const Case& c : cases)
    {
        component->controlVelocity = c.moving ? vector3df(0.0f, 0.1f, 0.0f) : vector3df();
        camera->SetCameraBobParams(c.bobEnabled, 1.0f / 3.0f, 0.35f);
        camera->ResetInterpolation();
        for (int i = 0; i < 5; ++i)
        {
            move(player, vector3df(0, c.speed, 0));
            frame();
        }
        const float T = static_cast<float>(bulletTime->GetPlayTime());
        const float bob = c.bobs ? std::sin(2.0f * 3.14159265f * T / 1000.0f * 3.0f) * 0.35f : 0.0f;
        EXPECT_NEAR(camera->GetRotation().Y, bob, 1e-4f) << c.name;
    }
}

TEST_F(GameCameraTest, StandingStillFreezesTheShoulderOffsetUntilTheSecondFrameOfAiming)
{
    // Walking measures the shoulder every frame: (17, 6) from the feet.
    for (int i = 0; i < 3; ++i)
    {
        move(player, vector3df(0, 100, 0));
        frame();
    }
    // Stopping: the next frame still counts the old speed; its restart drops it.
    camera->ResetInterpolation();
    frame();
    scene::ISceneNode* arm = player->GetSceneNode()->getSceneNodeFromUID("Bip01_R_UpperArm-node");
    ASSERT_NE(arm, nullptr);
    arm->setPosition(vector3df(27, 6, 150));
    player->GetSceneNode()->updateAbsolutePosition(true);

    struct Step
    {
        bool aiming;
        float pivotX;
        float pivotZ;
    };
    // Standing, the old offset (17, 6) holds; the first aiming frame still uses it, 27 above the
    // shoulder; the second measures the moved arm.
    const Step steps[] = {{false, 17, 175}, {true, 17, 177}, {true, 27, 177}};
    for (const Step& step : steps)
    {
        component->aimTimer = step.aiming ? 100000 : 0;
        camera->ResetInterpolation();
        frame();
        EXPECT_NEAR(camera->GetPivot().X, step.pivotX, 1e-3f) << step.aiming;
        EXPECT_NEAR(camera->GetPivot().Z, step.pivotZ, 1e-3f) << step.aiming;
    }
}

TEST_F(GameCameraTest, AFreshStartKeepsTheShoulderOffsetLastMeasured)
{
    // Walking north (yaw 0) measures the shoulder: (17, 6) from the feet, over the right shoulder.
    for (int i = 0; i < 3; ++i)
    {
        move(player, vector3df(0, 100, 0));
        frame();
    }
    // Stopping: the next frame still counts the old speed; its restart drops it.
    camera->ResetInterpolation();
    frame();
    // The player respawns 500 units away facing east (yaw -90) and has not walked yet: the offset
    // stays the one measured, in world axes, until he moves, aims or changes crouch.
    player->SetPosition(vector3df(500, 0, 0));
    player->SetRotation(vector3df(0, 0, -90));
    player->GetSceneNode()->updateAbsolutePosition(true);
    camera->ResetInterpolation();
    frame();
    EXPECT_NEAR(camera->GetPivot().X, 517.0f, 1e-3f);
    EXPECT_NEAR(camera->GetPivot().Y, 6.0f, 1e-3f);
    EXPECT_NEAR(camera->GetPivot().Z, 175.0f, 1e-3f);
}

TEST_F(GameCameraTest, AHiddenPlayerKeepsTheLastShoulderMeasured)
{
    // Walking measures the shoulder every frame: (17, 6) from the feet. The offset is kept from
    // the last test's camera: enough frames to leave it out of the smoothing.
    for (int i = 0; i < 12; ++i)
    {
        move(player, vector3df(0, 100, 0));
        frame();
    }
    // Hidden (a won level's player under its summary), his bones are no longer animated: they stay
    // where they were while he is carried on. The view keeps the last shoulder measured, which
    // the next level's camera goes on from.
    player->SetVisible(false);
    for (int i = 0; i < 10; ++i)
    {
        player->SetPosition(player->GetPosition() + vector3df(0, 10, 0));
        frame();
        // Within the smoothing of the first frames' samples; a measurement of the left-behind arm
        // would fall back by the 10 units of each frame.
        EXPECT_NEAR(camera->GetPivot().X - player->GetPosition().X, 17.0f, 0.5f) << i;
        EXPECT_NEAR(camera->GetPivot().Y - player->GetPosition().Y, 6.0f, 0.5f) << i;
    }
}

} // namespace
