// The player's aiming, firing, reloading and weapon changes, driven frame by frame over a real body
// animation (writer-made clips on a real skeleton) with the arsenal, the HUD and bullet time played
// by small fakes that record what the player asks of them.

#include "tests/support/services/CNullBulletTimeServices.h"
#include "AnimatorFixture.h"
#include "LivingHealth.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/IWeaponServices.h"
#include "tools/gol/AnimationRecordWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullWeaponServices.h"
#include "tests/support/services/CNullSoldierAI.h"

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// The arsenal as the player sees it; records each request in order.
struct FakeArsenal : CNullWeaponServices
{
    int type = 1;
    int kind = 1;
    int group = 1;
    int loaded = 10;
    int reserve = 20;
    int clip = 10;
    int rate = 100;
    // Starts far above the rate of 100, so the first press in a test is not held back by the fire
    // interval. Frame adds its time here and ShootOnce puts it back to 0.
    int sinceShot = 1000;
    int reloadTime = 1000;
    bool shotgun = false;
    bool akimbo = false;
    bool rightHand = true;
    bool locked = false;
    // Requests only; the getters leave no trace here. Tests compare the whole list when the order
    // or the absence of other calls matters, and use Count when only one kind of request does.
    std::vector<std::string> calls;

    // Matches the whole string, so a reload has to be asked for with its number of rounds, as in
    // "reload 4".
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    bool HasCurrentWeapon() override { return true; }
    int GetCurrentWeaponType() override { return type; }
    int GetCurrentWeaponID() override { return 9000 + type; }
    int GetCurrentWeaponKind() override { return kind; }
    bool CurrentWeaponIsShotgun() override { return shotgun; }
    // The sniper rifle follows from the type alone: a test gets one by setting type to 5, while
    // the shotgun and the akimbo pair have flags of their own.
    bool CurrentWeaponIsSniper() override { return type == 5; }
    bool CurrentWeaponIsAkimbo() override { return akimbo; }
    bool CurrentWeaponRightHand() override { return rightHand; }
    int GetWeaponAnimationGroup() override { return group; }
    int GetLoadedAmmo() override { return loaded; }
    int GetNotLoadedAmmo() override { return reserve; }
    int GetClipSize() override { return clip; }
    int GetCurrentWeaponFireRate(bool) override { return rate; }
    int GetTimeSinceLastShot() override { return sinceShot; }
    bool IsShootingLocked() override { return locked; }
    int GetWeaponReloadTime() override { return reloadTime; }
    // The request is recorded even with an empty clip, but only a loaded round restarts the
    // interval and changes hands. With loaded at 0, sinceShot keeps growing, so the fire interval
    // cannot be what silences an empty weapon.
    void ShootOnce() override
    {
        calls.push_back("shoot");
        if (loaded > 0)
        {
            --loaded;
            sinceShot = 0;
            if (akimbo)
                rightHand = !rightHand;
        }
    }
    void StopShooting(bool) override { calls.push_back("stop"); }
    void PlayNoAmmoSound() override { calls.push_back("empty"); }
    void PlayPumpSound() override { calls.push_back("pump"); }
    void RequestWeaponChangeWhenOutOfAmmo() override { calls.push_back("change"); }
    // A count of 0 fills the clip; any other count is added and capped at the clip size, so 6
    // loaded plus 4 gives 10. The reserve is left as it was.
    void ReloadCurrentWeapon(int rounds) override
    {
        calls.push_back("reload " + std::to_string(rounds));
        loaded = rounds == 0 ? clip : std::min(clip, loaded + rounds);
    }
    void SwitchWeapon() override { calls.push_back("switch"); }
    void RequestSwitchWeaponToType(int t) override { calls.push_back("request " + std::to_string(t)); }
    void SetWeaponVisible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    void AutoTurnPlayerToEnemy() override { calls.push_back("turn"); }
};

/// A HUD holding the crouch posture, the fire button's visibility and the radar's targets.
struct FakeHud : CNullHudServices
{
    bool crouching = false;
    bool fireVisible = true;
    // Holds every call, including one that repeats the current posture, so comparing the list also
    // catches a needless second stand or crouch.
    std::vector<bool> crouchCalls;
    std::vector<CGameObject*> radar;
    int removals = 0;

    int GetMenuDepth() override { return 1; }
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
    void HudSetCrouching(bool crouch, bool) override
    {
        crouching = crouch;
        crouchCalls.push_back(crouch);
    }
    // Only the fire button can be hidden by a test; any other button reports itself visible.
    bool HudIsButtonVisible(int id) override { return id == PlayerComponent::HUD_FIRE ? fireVisible : true; }
    void HudAddRadarTarget(CGameObject* enemy) override { radar.push_back(enemy); }
    // Counts the call even if the enemy is not on the radar, and erases all of its entries at
    // once, since HudAddRadarTarget may have stored it several times.
    void HudRemoveRadarTarget(CGameObject* enemy) override
    {
        ++removals;
        radar.erase(std::remove(radar.begin(), radar.end(), enemy), radar.end());
    }
};

// Bullet time as a switch with counters. The factor is whatever the test sets and does not follow
// the active flag, so a case has to choose both.
struct FakeBulletTime : CNullBulletTimeServices
{
    bool active = false;
    float factor = 0.5f;
    int activations = 0;
    int deactivations = 0;
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return 0; }
    bool IsActive() override { return active; }
    void Activate(bool) override
    {
        active = true;
        ++activations;
    }
    void Deactivate() override
    {
        active = false;
        ++deactivations;
    }
    float GetTimeFactor() override { return factor; }
};

/// The body animation with the shot layer's starts recorded instead of played, so that every shot
/// the player decides on shows up and none holds the next one back.
struct RecordingAnimation : PlayerAnimationComponent
{
    using PlayerAnimationComponent::PlayerAnimationComponent;
    // The base method is not called, so no shot clip starts. A null name is kept as an empty
    // string, because building a std::string from null is undefined.
    void ShootAnimStart(const char* name, bool, float, float weight) override
    {
        shots.emplace_back(name ? name : "");
        weights.push_back(weight);
    }
    std::vector<std::string> shots;
    std::vector<float> weights;
};

// One object serves both as the enemy's component and as its soldier AI. Only the mood varies
// between test cases; the other answers are constant.
struct FakeSoldier : IComponent, CNullSoldierAI
{
    FakeSoldier(CGameObject* owner, int m) : IComponent(owner), mood(m) {}
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    int GetMood() const override { return mood; }
    int mood;
};

// Lives outside the fixture because the frame time callback in SetUp is a lambda without captures
// and can only reach a variable with static storage.
int s_frameTime = 50;

// Builds a living player with a real body animation and puts the fakes in place of the global
// services. Tests set the player's input and state fields directly, run single updates or whole
// frames, then read what the fakes recorded. Since the fakes are members of the fixture, TearDown
// has to put the earlier services back before they disappear.
class PlayerFiringTest : public animtest::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        ASSERT_NE(makeScene(), nullptr);
        m_object.reset(new CGameObject(1));
        m_scene->grab();
        m_object->SetSceneNode(m_scene);

        // The body clips, and the torso clip of the weapon change.
        testsupport::VdaeAnimationLibrary clips = animtest::bodyLibrary();
        clips.clips.push_back({"mc_weapon_change", 1000, 2000});
        writeFile("player.vdae", animtest::skeleton(), clips);
        testsupport::PlayerAnimationRecord record{"body", {"player.vdae", ""}};
        const testsupport::GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        // The fixture keeps plain pointers to the two components and does not delete them itself;
        // they are handed to m_object and are not used after it is reset.
        m_animation = new RecordingAnimation(m_object.get());
        m_animation->Load(&stream);
        m_object->AddComponent(m_animation);
        m_player = new PlayerComponent(m_object.get());
        m_object->AddComponent(m_player);
        testsupport::AddLivingHealth(m_object.get());
        m_player->animation = m_animation;
        m_player->moveDirectionIndex = 1;
        // Tests begin with the aim pose ready, so a shot is not held back for it unless the test
        // calls SetPoseReady(false).
        SetPoseReady(true);

        // The services are global, so the ones found here are kept and put back in TearDown;
        // otherwise later tests would call fakes that no longer exist.
        m_savedWeapons = IWeaponServices::Get();
        m_savedHud = IHudServices::Get();
        m_savedBulletTime = IBulletTimeServices::Get();
        IWeaponServices::Set(&m_arsenal);
        IHudServices::Set(&m_hud);
        IBulletTimeServices::Set(&m_bulletTime);
        m_savedShell = LEVEL_GetShellServices();
        // Works on a copy of the installed shell and replaces the frame time alone, which leaves
        // its other callbacks as they were.
        SLevelShellServices shell = m_savedShell;
        shell.getFrameTime = [] { return s_frameTime; };
        LEVEL_InstallShellServices(shell);
    }

    void TearDown() override
    {
        // The services go back first, so the player object is destroyed with the earlier ones
        // installed. The object goes before the base fixture, whose scene it was given.
        LEVEL_InstallShellServices(m_savedShell);
        IWeaponServices::Set(m_savedWeapons);
        IHudServices::Set(m_savedHud);
        IBulletTimeServices::Set(m_savedBulletTime);
        m_object.reset();
        AnimatorFixture::TearDown();
    }

    /// The aim pose is ready when no standing layer of the body outweighs 0.2.
    void SetPoseReady(bool ready)
    {
        m_animation->StateAnimStop(0);
        m_animation->StateAnimStart(ready ? 1 : 0, 1.0f, 0);
        // An update of zero length brings the layers' weights up to date without moving any clip
        // forward.
        m_animation->Update(0);
        // Checks the setup itself. A failed ASSERT leaves only this helper, not the test that
        // called it, so the test goes on and may report further failures.
        ASSERT_EQ(m_animation->IsReadyToShoot(), ready);
    }

    // Sets the three flags of a fresh press. Calling it once and then running several frames is a
    // held button, because only Release clears fireHeld.
    void Press()
    {
        m_player->fireHeld = true;
        m_player->firePressedNow = true;
        m_player->fireRequested = true;
    }
    void Release()
    {
        // Leaves firePressedNow and fireRequested untouched, so a tap that the player has not used
        // up yet survives the release.
        m_player->fireHeld = false;
        m_player->fireReleasedNow = true;
    }

    /// One frame of `dt` ms of the firing sub-systems, in the frame's order, with the arsenal's
    /// cadence running.
    void Frame(int dt)
    {
        // The time is added before the fire update, so a shot in one frame is seen as dt old in
        // the next. With 50 ms frames and a rate of 100 the ages run 50, 100, 150; the comparison
        // is strict, so the next shot falls on the third frame, 150 ms later.
        m_arsenal.sinceShot += dt;
        m_player->UpdateAutoStandUp(dt);
        m_player->UpdateFire();
        // Comes after UpdateFire, which decides whether a shot must wait for the aim pose; this
        // step takes the waiting shot once the pose is ready.
        m_player->UpdateAutoFireAfterAim();
    }

    std::unique_ptr<CGameObject> m_object;
    RecordingAnimation* m_animation = nullptr;
    PlayerComponent* m_player = nullptr;
    FakeArsenal m_arsenal;
    FakeHud m_hud;
    FakeBulletTime m_bulletTime;
    IWeaponServices* m_savedWeapons = nullptr;
    IHudServices* m_savedHud = nullptr;
    IBulletTimeServices* m_savedBulletTime = nullptr;
    SLevelShellServices m_savedShell;
};

TEST_F(PlayerFiringTest, FireFromACrouchStandsUpShootsAfter350msAndCrouchesAgainAfterTheShot)
{
    struct Case
    {
        const char* what;
        bool shotgun;
        int shotAt;
        int recrouchAt;
    };
    // The crouch is counted from the shot: 350 + 600 = 950 ms for the rifle and 350 + 1100 = 1450
    // ms for the shotgun. Both fall on a 50 ms frame and within the 2000 ms that are run.
    const Case cases[] = {{"rifle", false, 350, 350 + 600}, {"shotgun", true, 350, 350 + 1100}};
    for (const Case& c : cases)
    {
        // Assigning in place resets the fake but keeps its address, so the pointer installed as
        // the service still leads to it.
        m_arsenal = FakeArsenal();
        m_arsenal.shotgun = c.shotgun;
        m_hud = FakeHud();
        m_hud.crouching = true;
        // The player is shared by the cases, so timers left from the previous one would shift the
        // times measured here.
        m_player->autoStandUpTimer = 0;
        m_player->autoCrouchTimer = 0;

        // A tap of fire while crouched: the player stands at once, the shot waits.
        Press();
        m_player->UpdateFire();
        // Fire is let go before any time passes, so the shot at 350 ms has to come from the
        // remembered tap and not from a held button.
        Release();
        ASSERT_EQ(m_hud.crouchCalls, std::vector<bool>{false}) << c.what;
        EXPECT_EQ(m_arsenal.Count("shoot"), 0) << c.what;

        // -1 marks an event not seen yet; only the first frame showing it is stored, and an event
        // that never comes fails the comparison.
        int shotTime = -1;
        int recrouchTime = -1;
        for (int t = 50; t <= 2000; t += 50)
        {
            Frame(50);
            if (shotTime < 0 && m_arsenal.Count("shoot") > 0)
                shotTime = t;
            if (recrouchTime < 0 && m_hud.crouching)
                recrouchTime = t;
        }
        EXPECT_EQ(shotTime, c.shotAt) << c.what;
        EXPECT_EQ(m_arsenal.Count("shoot"), 1) << c.what << ": one tap, one shot";
        EXPECT_EQ(recrouchTime, c.recrouchAt) << c.what;
        EXPECT_EQ(m_hud.crouchCalls, (std::vector<bool>{false, true})) << c.what;
    }
}

TEST_F(PlayerFiringTest, HoldingFireAfterStandingUpKeepsThePlayerStandingWhileHeShoots)
{
    m_hud.crouching = true;
    Press();
    m_player->UpdateFire();
    // With the first shot at 350 ms and one every 150 ms after it, 1500 ms hold eight shots, the
    // last at 1400. The ten loaded rounds therefore last, and no empty clip disturbs the test.
    for (int t = 50; t <= 1500; t += 50)
        Frame(50);
    // Every shot restarts the 600 ms wait, and one comes every 150 ms.
    EXPECT_FALSE(m_hud.crouching);
    EXPECT_GT(m_arsenal.Count("shoot"), 5);
    Release();
    for (int t = 50; t <= 600; t += 50)
        Frame(50);
    EXPECT_TRUE(m_hud.crouching) << "600 ms after the last shot";
}

TEST_F(PlayerFiringTest, AnEmptyClipClicksOncePerPressAndAsksForAnotherWeaponOnlyWithoutReserve)
{
    struct Case
    {
        int reserve;
        int changes;
    };
    for (const Case& c : {Case{0, 1}, Case{5, 0}})
    {
        m_arsenal = FakeArsenal();
        m_arsenal.loaded = 0;
        m_arsenal.reserve = c.reserve;
        // The arsenal is not reset between the two presses, so the counts add up: after the second
        // press there are two clicks and, without a reserve, two change requests.
        for (int press = 1; press <= 2; ++press)
        {
            Press();
            // Holding for 200 ms outlasts the fire interval of 100, so a click repeated at the
            // weapon's rate would raise the count above one per press.
            for (int frame = 0; frame < 4; ++frame)
                Frame(50);
            Release();
            Frame(50);
            EXPECT_EQ(m_arsenal.Count("empty"), press) << "reserve " << c.reserve;
            EXPECT_EQ(m_arsenal.Count("change"), press * c.changes) << "reserve " << c.reserve;
        }
    }
}

TEST_F(PlayerFiringTest, TheFireIntervalAndTheRefusalsHoldTheShot)
{
    struct Case
    {
        const char* what;
        int sinceShot;
        bool blocked;
        bool sprinting;
        bool fireVisible;
        bool locked;
        bool shots;
        bool stops;
    };
    // The time since the shot must exceed the rate of 100: 101 fires and 100 does not. A friendly
    // in the crosshair, sprinting and a hidden button also tell the arsenal to stop; the interval
    // and the shooting lock hold the shot without a stop.
    const Case cases[] = {
        {"interval passed", 101, false, false, true, false, true, false},
        {"interval equal to the time since the shot", 100, false, false, true, false, false, false},
        {"friendly under the crosshair", 500, true, false, true, false, false, true},
        {"sprinting", 500, false, true, true, false, false, true},
        {"fire button hidden", 500, false, false, false, false, false, true},
        {"shooting lock", 500, false, false, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        m_arsenal = FakeArsenal();
        m_arsenal.sinceShot = c.sinceShot;
        m_arsenal.locked = c.locked;
        m_hud.fireVisible = c.fireVisible;
        m_player->fireBlocked = c.blocked;
        m_player->sprinting = c.sprinting;
        Press();
        // UpdateFire is called directly because Frame would first add its time to sinceShot and
        // turn the 100 of the boundary case into a larger value.
        m_player->UpdateFire();
        EXPECT_EQ(m_arsenal.Count("shoot"), c.shots ? 1 : 0) << c.what;
        EXPECT_EQ(m_arsenal.Count("stop"), c.stops ? 1 : 0) << c.what;
        // Checked only for cases that make no stop request. There the press is consumed even when
        // no shot came, as with the interval and the lock.
        EXPECT_FALSE(m_player->firePressedNow && !c.stops) << c.what << ": the press is used up";
        Release();
    }
}

TEST_F(PlayerFiringTest, ASniperRifleZoomedInFiresBeforeThePoseIsReady)
{
    // The sniper zoom is a setting of the level and not of the player or the weapon, so this test
    // needs a level of its own.
    CLevel level;
    struct Case
    {
        const char* what;
        int type;
        bool zoom;
        bool ready;
        bool shots;
    };
    const Case cases[] = {
        {"zoomed sniper, pose not ready", 5, true, false, true},
        {"unzoomed sniper, pose not ready", 5, false, false, false},
        {"zoomed rifle, pose not ready", 4, true, false, false},
        {"rifle, pose ready", 4, false, true, true},
    };
    for (const Case& c : cases)
    {
        m_arsenal = FakeArsenal();
        m_arsenal.type = c.type;
        level.SetSniperZoom(c.zoom);
        SetPoseReady(c.ready);
        // A case that holds its shot leaves this flag set; without the reset it would carry over
        // into the next case.
        m_player->autoFirePending = false;
        Press();
        m_player->UpdateFire();
        Release();
        EXPECT_EQ(m_arsenal.Count("shoot"), c.shots ? 1 : 0) << c.what;
        // The two outcomes exclude each other: either the shot was taken now or it waits for the
        // pose.
        EXPECT_EQ(m_player->autoFirePending, !c.shots) << c.what;
    }

    // A shot held back for the pose is taken once the pose is ready, with fire already released.
    level.SetSniperZoom(false);
    m_arsenal = FakeArsenal();
    SetPoseReady(false);
    Press();
    Frame(50);
    // By now the press has been seen by one frame and the shot is pending, so letting go must not
    // cancel it.
    Release();
    Frame(50);
    EXPECT_EQ(m_arsenal.Count("shoot"), 0);
    SetPoseReady(true);
    Frame(50);
    EXPECT_EQ(m_arsenal.Count("shoot"), 1);
    EXPECT_FALSE(m_player->autoFirePending);
    // Shows that the shot came from the pending flag, since the button was already up when the
    // pose became ready.
    EXPECT_FALSE(m_player->fireHeld);
}

// For the sniper rifle the camera's target must stay where the zoom put it, both through 650 ms of
// held fire and after the release; the other weapon must move it in both phases. The second weapon
// proves that the reset really happens in this setup.
TEST_F(PlayerFiringTest, HoldingOrReleasingFireNeverResetsTheSnipersFieldOfView)
{
    CGameCamera camera;
    m_player->camera = &camera;
    struct Case
    {
        int type;
        bool reset;
    };
    for (const Case& c : {Case{5, false}, Case{4, true}})
    {
        m_arsenal = FakeArsenal();
        m_arsenal.type = c.type;
        camera.SetFovInterpolation(20.0f, 1.0f);
        // The target is read back after being set, so the comparisons below look for a change and
        // do not depend on how the camera stores the angle.
        const float zoomed = camera.GetTargetFov();
        Press();
        for (int t = 0; t <= 600; t += 50)
            Frame(50);
        EXPECT_EQ(camera.GetTargetFov() != zoomed, c.reset) << "held, type " << c.type;
        // Zooms in again, because the held phase has already moved the target for the weapon that
        // resets it.
        camera.SetFovInterpolation(20.0f, 1.0f);
        Release();
        Frame(50);
        EXPECT_EQ(camera.GetTargetFov() != zoomed, c.reset) << "released, type " << c.type;
    }
    // The camera is local to this test while the player lives until TearDown, so the pointer is
    // cleared before it can dangle.
    m_player->camera = nullptr;
}

TEST_F(PlayerFiringTest, AnAkimboPairAlternatesTheLeftHandsClipWithThePlainOne)
{
    m_arsenal.akimbo = true;
    m_arsenal.group = 2;
    Press();
    // At 60 ms a frame and a rate of 100, a shot is due on every second frame: frames 1, 3, 5 and
    // 7 fire, which gives the four clips expected below.
    for (int frame = 0; frame < 8; ++frame)
        Frame(60);
    // The table is read in steps of six names per weapon group, so group 2 starts at index 12.
    const std::string plain = SHOOT_ANIM_NAMES[6 * 2];
    const std::vector<std::string> expected = {plain + "_left", plain, plain + "_left", plain};
    EXPECT_EQ(m_animation->shots, expected);

    // Out of rounds and reserve the clip still plays, at weight 0.2.
    m_animation->shots.clear();
    m_arsenal.akimbo = false;
    // One round is left on purpose: an empty clip would only click. The shot uses up that round,
    // and with no reserve the clip gets the low weight.
    m_arsenal.loaded = 1;
    m_arsenal.reserve = 0;
    Frame(200);
    // Only the names were cleared above, so the four earlier weights are still there and this shot
    // adds the fifth.
    ASSERT_EQ(m_animation->weights.size(), 5u);
    EXPECT_FLOAT_EQ(m_animation->weights.back(), 0.2f);
}

TEST_F(PlayerFiringTest, OnlyNearSoldiersWhoFightCountAsTargetingThePlayer)
{
    struct Case
    {
        float distance;
        int mood;
        bool soldier;
        bool counts;
    };
    // The limit is strict: 3799 counts, 3800 does not. Moods 3 and 5 do not count even at 100
    // units, nor does an enemy without a soldier AI. The running total is therefore 1 after the
    // first enemy and 2 from the sixth on.
    const Case cases[] = {{3799.0f, 0, true, true}, {3800.0f, 0, true, false}, {3801.0f, 0, true, false},
                          {100.0f, 3, true, false}, {100.0f, 5, true, false},  {100.0f, 2, true, true},
                          {100.0f, 0, false, false}};
    std::vector<std::unique_ptr<CGameObject>> enemies;
    int expected = 0;
    for (const Case& c : cases)
    {
        enemies.emplace_back(new CGameObject(100 + static_cast<int>(enemies.size())));
        CGameObject* enemy = enemies.back().get();
        // A 3-4-5 offset puts the enemy exactly at 3800 units (2280, 3040, 0).
        enemy->SetPosition(vector3df(0.6f * c.distance, 0.8f * c.distance, 0.0f) + m_object->GetPosition());
        if (c.soldier)
        {
            auto* soldier = new FakeSoldier(enemy, c.mood);
            enemy->AddComponent(soldier);
            // The AI is linked by hand besides being added as a component; the enemy in the last
            // case has no such link.
            enemy->m_soldierAIComponent = soldier;
        }
        m_player->SetTargetedBy(enemy, true);
        // The repeated call must change neither the count nor the list of enemies, though it
        // reaches the radar again: seven enemies leave fourteen entries there.
        m_player->SetTargetedBy(enemy, true);
        expected += c.counts ? 1 : 0;
        EXPECT_EQ(m_player->GetTargetedByCount(), expected) << c.distance << " mood " << c.mood;
    }
    EXPECT_EQ(m_player->targetedBy.size(), enemies.size()) << "each enemy once";
    EXPECT_EQ(m_hud.radar.size(), 2 * enemies.size()) << "the radar is told every time";

    // The first enemy is one of the two that count, so the total falls from 2 to 1; removing one
    // of the others would not show in it.
    m_player->SetTargetedBy(enemies.front().get(), false);
    EXPECT_EQ(m_player->GetTargetedByCount(), expected - 1);
    EXPECT_EQ(m_hud.removals, 1);
    // The enemies die at the end of this test, before the player does, so each is taken off the
    // player's list first.
    for (auto& enemy : enemies)
        m_player->SetTargetedBy(enemy.get(), false);
}

TEST_F(PlayerFiringTest, ATargetingEnemyKeepsAnAimingPlayerAimingLonger)
{
    CGameObject enemy(7);
    // With the timer at 0 the player is not aiming, and being targeted must not make him start.
    m_player->aimTimer = 0;
    m_player->SetTargetedBy(&enemy, true);
    EXPECT_EQ(m_player->aimTimer, 0) << "not aiming: nothing to extend";
    // Taken off and added again below, so that the enemy counts as newly targeting once the player
    // is aiming.
    m_player->SetTargetedBy(&enemy, false);
    // A request of only 10 ms shows that the 3000 comes from the enemy. The request of 100 that
    // follows is shorter than what is left and so changes nothing.
    m_player->RequestAiming(10);
    m_player->SetTargetedBy(&enemy, true);
    EXPECT_EQ(m_player->aimTimer, 3000);
    m_player->RequestAiming(100);
    EXPECT_EQ(m_player->aimTimer, 3000) << "the longer request stays";
    m_player->SetTargetedBy(&enemy, false);

    // Created only now, so the checks above run before there is a menu level. The enemy was taken
    // off just before, so an empty list afterwards means the new call was ignored.
    CLevel menuBackground(true);
    m_player->SetTargetedBy(&enemy, true);
    EXPECT_TRUE(m_player->targetedBy.empty()) << "nobody targets the main menu's player";
}

// The offset stays in -180 to 180 with the upper end excluded. 0 + 190 gives 190, less a full turn
// -170; 179 + 1 reaches 180 and becomes -180; 10 - 730 gives -720, two full turns, and ends at 0.
TEST(PlayerAimYaw, RotatingTheAimYawOffsetWrapsIntoTheHalfOpenCircle)
{
    CGameObject object(1);
    auto* player = new PlayerComponent(&object);
    object.AddComponent(player);
    struct Case
    {
        float from;
        float by;
        float to;
    };
    const Case cases[] = {{0, 190, -170}, {170, 20, -170},   {-170, -20, 170},
                          {179, 1, -180}, {-180, 360, -180}, {10, -730, -0}};
    for (const Case& c : cases)
    {
        player->SetAimYawOffset(c.from);
        player->RotateAimYawOffset(c.by);
        EXPECT_FLOAT_EQ(player->GetAimYawOffset(), c.to) << c.from << " + " << c.by;
        EXPECT_GE(player->GetAimYawOffset(), -180.0f);
        EXPECT_LT(player->GetAimYawOffset(), 180.0f);
    }
}

TEST_F(PlayerFiringTest, TheSlowMotionButtonEndsBulletTimeAtOnceInTheDiveAndLaterElsewhere)
{
    struct Case
    {
        const char* what;
        int state;
        bool active;
        float factor;
        int timer;
        int deactivations;
        int activations;
    };
    // The delay is 300 times the time factor: 0.5 gives 150 and 0.25 gives 75. In the dive the end
    // comes at once and no timer is left; with bullet time off the same button starts it and turns
    // the player toward an enemy.
    const Case cases[] = {
        {"running, factor 0.5", PlayerComponent::PLAYER_STATE_NORMAL, true, 0.5f, 150, 0, 0},
        {"running, factor 0.25", PlayerComponent::PLAYER_STATE_NORMAL, true, 0.25f, 75, 0, 0},
        {"in the dive", PlayerComponent::PLAYER_STATE_DIVE, true, 0.5f, 0, 1, 0},
        {"off", PlayerComponent::PLAYER_STATE_NORMAL, false, 1.0f, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        m_bulletTime = FakeBulletTime();
        m_bulletTime.active = c.active;
        m_bulletTime.factor = c.factor;
        m_arsenal = FakeArsenal();
        m_player->state = c.state;
        m_player->slowMotionOffTimer = 0;
        m_player->ToggleSlowMotion();
        EXPECT_EQ(m_player->slowMotionOffTimer, c.timer) << c.what;
        EXPECT_EQ(m_bulletTime.deactivations, c.deactivations) << c.what;
        EXPECT_EQ(m_bulletTime.activations, c.activations) << c.what;
        EXPECT_EQ(m_arsenal.Count("turn"), c.activations) << c.what << ": turned toward an enemy";
    }
    m_player->state = PlayerComponent::PLAYER_STATE_NORMAL;
}

TEST_F(PlayerFiringTest, TheDelayedEndOfSlowMotionComesWhenItsDelayRunsOut)
{
    struct Case
    {
        int timer;
        int dt;
        int state;
        int endsOnFrame;
    };
    // A delay that runs down to exactly 0 ends slow motion as one that runs below it does.
    const Case cases[] = {{150, 50, PlayerComponent::PLAYER_STATE_NORMAL, 3},
                          {150, 40, PlayerComponent::PLAYER_STATE_NORMAL, 4},
                          {150, 50, PlayerComponent::PLAYER_STATE_DIVE, 0}};
    for (const Case& c : cases)
    {
        m_bulletTime = FakeBulletTime();
        m_bulletTime.active = true;
        m_player->state = c.state;
        m_player->slowMotionOffTimer = c.timer;
        int endedOn = 0;
        for (int frame = 1; frame <= 10; ++frame)
        {
            m_player->UpdateDelayedSMTurnOff(c.dt);
            if (!endedOn && m_bulletTime.deactivations > 0)
                endedOn = frame;
        }
        EXPECT_EQ(endedOn, c.endsOnFrame) << c.timer << "/" << c.dt << " state " << c.state;
        // The loop runs on well past the end, so a timer that kept firing at or below 0 would show
        // up as further deactivations.
        EXPECT_LE(m_bulletTime.deactivations, 1);
    }
    m_player->state = PlayerComponent::PLAYER_STATE_NORMAL;
}

TEST_F(PlayerFiringTest, ReloadEndsLoadAShotgunByFourAndAnyOtherWeaponAtOnce)
{
    struct Case
    {
        const char* what;
        bool shotgun;
        int loaded;
        const char* reload;
        int loadedAfter;
        bool running;
        bool pump;
    };
    // The rifle asks for 0, which fills the clip. The shotgun asks for 4: from 2 it reaches 6 of
    // 10 and the reload goes on, from 6 it reaches 10 and a pump becomes pending. The running flag
    // is still set in both shotgun cases.
    const Case cases[] = {{"rifle", false, 3, "reload 0", 10, false, false},
                          {"shotgun, two shells short of four", true, 2, "reload 4", 6, true, false},
                          {"shotgun filled by this one", true, 6, "reload 4", 10, true, true}};
    for (const Case& c : cases)
    {
        m_arsenal = FakeArsenal();
        m_arsenal.shotgun = c.shotgun;
        m_arsenal.loaded = c.loaded;
        m_player->reloadAnimRunning = true;
        m_player->shotgunPumpPending = false;
        m_player->OnReloadEndEvent();
        // The whole list is compared, so the end of a reload makes one request and does not play
        // the pump sound itself, even when the pump becomes pending.
        EXPECT_EQ(m_arsenal.calls, std::vector<std::string>{c.reload}) << c.what;
        EXPECT_EQ(m_arsenal.loaded, c.loadedAfter) << c.what;
        EXPECT_EQ(m_player->reloadAnimRunning, c.running) << c.what;
        EXPECT_EQ(m_player->shotgunPumpPending, c.pump) << c.what;
    }

    // A request made while the reload plays is dropped.
    m_player->reloadAnimRunning = true;
    m_player->reloadAnimRequested = false;
    m_player->RequestReloadAnimation(true);
    EXPECT_FALSE(m_player->reloadAnimRequested);
    m_player->reloadAnimRunning = false;
    m_player->RequestReloadAnimation(true);
    EXPECT_TRUE(m_player->reloadAnimRequested);
}

TEST_F(PlayerFiringTest, AShotgunPumpsAfterAShotOnlyWithRoundsLeftAndHoldsTheNextShotMeanwhile)
{
    m_arsenal.shotgun = true;
    m_arsenal.loaded = 0;
    m_player->OnShotgunFireEndEvent();
    EXPECT_FALSE(m_player->shotgunPumpPending);
    EXPECT_EQ(m_arsenal.Count("pump"), 0);

    m_arsenal.loaded = 3;
    m_player->OnShotgunFireEndEvent();
    EXPECT_TRUE(m_player->shotgunPumpPending);
    EXPECT_EQ(m_arsenal.Count("pump"), 1);
    // No time has to pass: sinceShot still has its starting value, so the interval is over and the
    // pump alone can hold the shot.
    Press();
    m_player->UpdateFire();
    EXPECT_EQ(m_arsenal.Count("shoot"), 0) << "the pump holds the shot";
    // The pump is ended by hand. There is no second press, so the shot that follows comes from the
    // one still held.
    m_player->shotgunPumpPending = false;
    m_player->UpdateFire();
    EXPECT_EQ(m_arsenal.Count("shoot"), 1);
}

TEST_F(PlayerFiringTest, TheSwapPointChangesTheWeaponAndShowsItAsTheSprintAllows)
{
    struct Case
    {
        const char* what;
        bool sprinting;
        int kind;
        bool akimbo;
        bool shotgun;
        const char* shown;
        bool stillPending;
    };
    // While sprinting only a single handgun, kind 1 without the akimbo flag, stays in view. The
    // shotgun is the one case where the swap is still pending after the swap point.
    const Case cases[] = {{"walking", false, 3, false, false, "show", false},
                          {"sprinting with a handgun", true, 1, false, false, "show", false},
                          {"sprinting with a rifle", true, 3, false, false, "hide", false},
                          {"sprinting with a handgun pair", true, 1, true, false, "hide", false},
                          {"walking with a shotgun", false, 2, false, true, "show", true}};
    for (const Case& c : cases)
    {
        m_arsenal = FakeArsenal();
        m_arsenal.kind = c.kind;
        m_arsenal.akimbo = c.akimbo;
        m_arsenal.shotgun = c.shotgun;
        m_arsenal.group = 3;
        m_player->sprinting = c.sprinting;
        m_player->StartChangingWeapons();
        EXPECT_TRUE(m_player->IsChangingWeapons()) << c.what;
        EXPECT_TRUE(m_player->weaponSwapPending) << c.what;
        m_player->OnWeaponSwapEvent();
        // The exact order matters: firing stops, the weapon is switched, and only then is the
        // visibility set, so it applies to the new weapon.
        EXPECT_EQ(m_arsenal.calls, (std::vector<std::string>{"stop", "switch", c.shown})) << c.what;
        EXPECT_EQ(m_animation->weaponAnimGroup, 3) << c.what;
        EXPECT_EQ(m_player->weaponSwapPending, c.stillPending) << c.what;
        // A second swap point without a pending change only sets the visibility.
        m_arsenal.calls.clear();
        // Cleared by hand for the shotgun, whose flag is still set here and would otherwise make
        // the second swap point another weapon change.
        m_player->weaponSwapPending = false;
        m_player->OnWeaponSwapEvent();
        EXPECT_EQ(m_arsenal.calls, std::vector<std::string>{c.shown}) << c.what;
    }
    m_player->sprinting = false;
}

TEST_F(PlayerFiringTest, ScriptsSwitchToAWeaponTypeAndBackToTheRememberedOne)
{
    m_arsenal.type = 2;
    m_player->SwitchToWeapon(5, true);
    // The type in hand at the time of the call is remembered, not the one asked for.
    EXPECT_EQ(m_player->previousWeaponType, 2);
    EXPECT_EQ(m_arsenal.calls, std::vector<std::string>{"request 5"});
    // The fake only records the request and keeps its type, so the test completes the change
    // itself.
    m_arsenal.type = 5;
    m_arsenal.calls.clear();
    m_player->RestoreOldWeapon();
    EXPECT_EQ(m_arsenal.calls, std::vector<std::string>{"request 2"});

    m_arsenal.calls.clear();
    m_player->SwitchToWeapon(5, false);
    // Passing false wipes the remembered type even though no switch is requested. 0 stands for
    // nothing remembered, and RestoreOldWeapon then asks for nothing.
    EXPECT_EQ(m_player->previousWeaponType, 0);
    EXPECT_TRUE(m_arsenal.calls.empty()) << "already the current type";
    m_player->RestoreOldWeapon();
    EXPECT_TRUE(m_arsenal.calls.empty()) << "nothing remembered";
}

} // namespace
