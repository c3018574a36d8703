// The dog fight in the writer-made player level: a dog (NPC body with the fight's clips, motion,
// health and a soldier stand-in) and the real player, run frame by frame with the minigame results
// set by the test.

#include "../actors/PlayerLevelFixture.h"
#include "../actors/PlayerTestServices.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CDogFightComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/IStateAutomatAI.h"
#include "game/objects/SceneSearch.h"
#include "game/script/CLuaScriptManager.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullSoldierAI.h"

namespace
{

using playertest::vector3df;
using testsupport::GolBytes;

// The fight clips of both sides last a multiple of this (200, 300 or 400 ms), so they end on a
// frame boundary and the tests can count whole frames.
constexpr int kFrame = 100;

/// The dog's AI as the fight drives it.
class DogSoldier : public IComponent, public CNullSoldierAI, public IStateAutomatAI
{
public:
    explicit DogSoldier(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    void SetWeaponVisisble(bool visible) override { weaponsShown.push_back(visible); }
    void EnableAutomat(bool enable) override { automat = enable; }
    bool IsAutomatEnabled() const override { return automat; }

    // Starts on, so a test can see the leap switch it off and the return to idle switch it on
    // again.
    bool automat = true;
    // One entry for each call, in order: the last entry is the latest wish of the fight, and an
    // unchanged size shows that no call was made.
    std::vector<bool> weaponsShown;
};

/// Minigame controls whose results the test sets.
class ScriptedMinigame : public playertest::RecordingMinigame
{
public:
    void Start(const char* kind, const char* parameter, int duration0, const char* text0, int duration1,
               const char*, int duration2, const char*) override
    {
        // Folds the call into one string that a test can compare whole, such as "line up 90000 ''
        // -1 -1". The texts of the second and third parts are left out of it.
        starts.push_back(std::string(kind) + " " + parameter + " " + std::to_string(duration0) + " '" +
                         text0 + "' " + std::to_string(duration1) + " " + std::to_string(duration2));
        // A new start wipes the last result; otherwise a swipe already won would be read as the
        // result of the tap that follows it.
        started = true;
        won = false;
    }
    void StartButton(int x, int y, int durationMs) override
    {
        buttons.push_back({x, y, durationMs});
        started = true;
        won = false;
    }
    bool Success() override { return won; }

    /// Ends the running minigame with `success`.
    void End(bool success)
    {
        // Only the flags change here. The fight learns of the result in its next update, so the
        // tests run a Frame after End before they look at its state.
        started = false;
        won = success;
    }

    struct Button
    {
        int x, y, duration;
    };
    std::vector<std::string> starts;
    std::vector<Button> buttons;
    bool won = false;
};

/// Sound that records what plays and stops, and answers which sounds play.
class MusicSound : public playertest::RecordingSound
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int fadeIn,
                   bool duck) override
    {
        // The checks below run for each sound that the fight plays in any test, so a sound with a
        // place, a fade-in or ducking fails the test that caused it.
        played.push_back(label);
        EXPECT_EQ(position, vector3df(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(fadeIn, 0);
        EXPECT_FALSE(duck);
        // A label counts as playing until Stop names it; no sound runs out by itself. This is how
        // a second fight finds the action music of the first still on.
        playing[label] = true;
        return 1;
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        // The call is recorded even for a label that never played: the first leap leaves
        // "m_park_dogs_idle/79" here although Play was not called for that music.
        stopped.push_back(std::string(label) + "/" + std::to_string(fadeOutMs));
        playing[label] = false;
    }
    // Asking for an unknown label adds it to the map as false, so a sound that was never played
    // answers no.
    bool IsPlaying(const char* label) override { return playing[label]; }

    int Count(const std::vector<std::string>& list, const std::string& entry) const
    {
        int n = 0;
        for (const std::string& e : list)
            n += e == entry ? 1 : 0;
        return n;
    }

    std::vector<std::string> played;
    std::vector<std::string> stopped;
    std::map<std::string, bool> playing;
};

/// A Lua wait on a named global event: yield kind 4.
int HostWaitForEvent(lua_State* L)
{
    // The kind goes below the arguments, as the first value yielded. Called with 'DogFightEnd',
    // count is 1, the stack becomes (4, 'DogFightEnd') and two values are yielded, hence count +
    // 1.
    const int count = lua_gettop(L);
    lua_pushinteger(L, 4);
    lua_insert(L, 1);
    return lua_yield(L, count + 1);
}

class DogFightTest : public playertest::PlayerLevelFixture
{
protected:
    /// The player's fight clips (ms): knock-down 200, struggle loop 400, both endings 300.
    std::vector<playertest::Clip> Clips() const override
    {
        std::vector<playertest::Clip> clips = playertest::DefaultClips();
        clips.push_back({"mc_dogfight_attack", 200, {}});
        clips.push_back({"mc_dogfight_loop", 400, {}});
        clips.push_back({"mc_dogfight_mcloose", 300, {}});
        clips.push_back({"mc_dogfight_mcwin", 300, {}});
        return clips;
    }

    void SetUp() override
    {
        PlayerLevelFixture::SetUp();
        // Flushed once before the test begins, so that nothing queued while the level was built
        // arrives in the first frame of a fight.
        events.UpdateEvents(0);
        Place(vector3df(0.0f, 0.0f, 0.0f), 0.0f);
        Component()->SetState(PlayerComponent::PLAYER_STATE_NORMAL);
        camera = std::make_unique<CGameCamera>();
        Component()->camera = camera.get();
        dog = AddDog();
    }
    void TearDown() override
    {
        // The script goes first, while the event manager and the level still stand. The player's
        // plain pointer to the camera is cleared before the level is torn down, and the camera is
        // freed after it.
        script.reset();
        Component()->camera = nullptr;
        PlayerLevelFixture::TearDown();
        camera.reset();
    }

    /// The dog, in the player's zone at the origin facing +y; the zone owns it. Its clips (ms):
    /// leap 300, struggle loop 400, both endings 200, idle 1000. Its scene has a "shadow-node".
    CGameObject* AddDog()
    {
        testsupport::VdaeAnimationLibrary lib;
        const std::vector<std::pair<std::string, int>> clips = {{"dog_idle", 1000},
                                                                {"dog_mc_dogfight_attack", 300},
                                                                {"dog_mc_dogfight_loop", 400},
                                                                {"dog_mc_dogfight_dogwin", 200},
                                                                {"dog_mc_dogfight_dogloose", 200}};
        // The clips lie one after another on a single time line, with a gap of 1 ms so that no two
        // share a key time: idle 0 to 1000, leap 1001 to 1301, loop 1302 to 1702, the endings 1703
        // to 1903 and 1904 to 2104. After the loop `start` is 2105, the end of the default clip
        // and of the tracks below.
        int start = 0;
        for (const auto& clip : clips)
        {
            lib.clips.push_back({clip.first, start, start + clip.second});
            start += clip.second + 1;
        }
        lib.defaultClip = {"", 0, start};
        // Each track has the same position at both ends, so no clip moves the skeleton. Where the
        // dog stands is then up to the fight and the test alone.
        lib.animations.push_back(vitrel::test::positionKeys("Bip01-node", {0, start}, {0, 0, 0, 0, 0, 0}));
        for (const char* bone : {"Bip01_Spine-node", "Bip01_Spine1-node", "Bip01_Head-node"})
            lib.animations.push_back(vitrel::test::positionKeys(bone, {0, start}, {1, 0, 0, 1, 0, 0}));
        std::vector<testsupport::VdaeNode> nodes = animtest::skeleton();
        testsupport::VdaeNode shadow = animtest::bone("shadow-node");
        shadow.name = "shadow-node";
        nodes[0].children.push_back(shadow);
        writeFile("dog.vdae", nodes, lib);

        auto* object = new CGameObject(1);
        vitrel::collada::CRootSceneNode* scene =
            animtest::CColladaDatabase::constructScene(m_device->getVideoDriver(), "dog.vdae", nullptr);
        // An ASSERT macro returns without a value and does not compile in a function that returns
        // the dog, so a failed load is reported here and the null scene is skipped by hand.
        EXPECT_NE(scene, nullptr);
        if (scene)
        {
            scene->removeAnimators();
            object->SetSceneNode(scene);
        }
        soldier = new DogSoldier(object);
        object->AddComponent(soldier);
        object->AddComponent(new CMotionComponent(object));
        auto* health = new CHealthComponent(object);
        GolBytes record;
        record.Float(50.0f).Flag(false).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str("");
        CMemoryStream healthStream(record.Data().data(), static_cast<unsigned int>(record.Size()), false);
        health->Load(&healthStream);
        object->AddComponent(health);
        body = new NPCAnimationComponent(object);
        testsupport::NpcAnimatedRecord animated{{"dog.vdae"}};
        const GolBytes bytes = animated.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        body->Load(&stream);
        object->AddComponent(body);
        fight = new CDogFightComponent(object);
        fight->Load(nullptr);
        object->AddComponent(fight);
        object->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
        // Init comes after all the components have been added, and the idle clip starts only once
        // the dog is in the zone.
        object->Init(Zone());
        Zone()->UpdateAddRemoveLists();
        body->PlayAnimation("dog_idle", 0, true);
        return object;
    }

    /// The dog at the origin facing +y, the player `distance` units ahead of it, facing it.
    void PlayerAhead(float distance)
    {
        // The dog is put back as well as the player, because a hit moves it. The tests use 220 and
        // 230 for a leap, as the reach is 210 to 240 units, and 1000 to keep a dog that returns to
        // idle from leaping again.
        dog->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
        dog->SetRotation(vector3df(0.0f, 0.0f, 0.0f));
        Place(vector3df(0.0f, distance, 0.0f), 180.0f);
    }

    /// One frame: the dog's components, the player's body, then the global flush.
    void Frame(int ms = kFrame)
    {
        // The dog goes first, so its fight judges the player's clip as the previous frame left it.
        // The player component itself is not updated: its state changes only through what the
        // fight, the body or the test does to it.
        dog->Update(ms);
        Animation()->Update(ms);
        events.UpdateEvents(ms);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    /// Frames until the struggle shows its tap button.
    void FramesUntilButton()
    {
        // Counts from the buttons already shown, so it also works for a second fight. The caller
        // has to end the swipe with success first; the button then takes five frames, well within
        // the ten allowed.
        const std::size_t before = minigame.buttons.size();
        for (int i = 0; i < 10 && minigame.buttons.size() == before; ++i)
            Frame();
        // A failed ASSERT leaves only this helper, not the test that called it: the failure is
        // recorded and the test runs on. The same holds in IntoStruggle.
        ASSERT_EQ(minigame.buttons.size(), before + 1);
    }
    /// Frames until the fight reaches `state`; false when it does not within `limit` frames.
    bool FramesUntil(int state, int limit = 40)
    {
        // The state is tested before each frame: when it already holds, no frame runs, and
        // otherwise the loop stops right after the frame that entered it. Checks of the state time
        // rely on this.
        for (int i = 0; i < limit && fight->GetState() != state; ++i)
            Frame();
        return fight->GetState() == state;
    }

    void LeapHit()
    {
        // The event carries the address of the name pointer, not the name itself, hence the local
        // variable. Listeners are called within SendEvent: the tests see the knock-down right
        // after it, without a frame in between.
        const char* name = "LEAP_HIT";
        body->GetEventListeners().SendEvent(CDogFightComponent::kAnimationEvent, &name);
    }
    /// Leap, hit and knock-down played out: the struggle has begun.
    void IntoStruggle()
    {
        // Afterwards the swipe started by the hit is still running and unanswered, so the caller
        // decides with minigame.End how the struggle goes on.
        PlayerAhead(220.0f);
        Frame();
        ASSERT_EQ(fight->GetState(), CDogFightComponent::STATE_LEAP);
        LeapHit();
        ASSERT_EQ(fight->GetState(), CDogFightComponent::STATE_KNOCK_DOWN);
        ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_STRUGGLE));
    }

    bool ShadowVisible() const
    {
        // A missing node would return false and so look like a hidden shadow; the expectation
        // makes the test fail in that case instead.
        vitrel::scene::ISceneNode* shadow = GetColladaNodeFromVisualScene("shadow-node", dog->GetSceneNode());
        EXPECT_NE(shadow, nullptr);
        return shadow != nullptr && shadow->isVisible();
    }

    /// Made before the player's and the dog's subscriptions.
    GlobalEventManager events;
    playertest::RecordingHud hud;
    ScriptedMinigame minigame;
    MusicSound sound;
    std::unique_ptr<CGameCamera> camera;
    std::unique_ptr<CLuaScriptManager> script;
    // These four own nothing: the zone owns the dog, and the other three are components added to
    // it. They must not be used once the level is torn down.
    CGameObject* dog = nullptr;
    DogSoldier* soldier = nullptr;
    NPCAnimationComponent* body = nullptr;
    CDogFightComponent* fight = nullptr;
};

TEST_F(DogFightTest, TheDogLeapsOnlyWithinRangeFaceToFaceAtANormalPlayer)
{
    // The range includes both its ends, 210 and 240. On the angle, cos 41° is 0.755 and cos 42° is
    // 0.743, so the cases lie just either side of 0.75. Dog and player are each turned alone, one
    // way for the 41 and the other way for the 42: for the player, −139 is 180 + 41 and 138 is 180
    // − 42.
    struct Case
    {
        const char* what;
        float distance;
        float dogYaw;
        float playerYaw;
        int playerState;
        bool leaps;
    };
    // The facing limit 0.75 lies at 41.41 degrees.
    const Case cases[] = {
        {"209 units", 209.0f, 0.0f, 180.0f, PlayerComponent::PLAYER_STATE_NORMAL, false},
        {"210 units", 210.0f, 0.0f, 180.0f, PlayerComponent::PLAYER_STATE_NORMAL, true},
        {"240 units", 240.0f, 0.0f, 180.0f, PlayerComponent::PLAYER_STATE_NORMAL, true},
        {"241 units", 241.0f, 0.0f, 180.0f, PlayerComponent::PLAYER_STATE_NORMAL, false},
        {"dog turned 41", 220.0f, 41.0f, 180.0f, PlayerComponent::PLAYER_STATE_NORMAL, true},
        {"dog turned 42", 220.0f, -42.0f, 180.0f, PlayerComponent::PLAYER_STATE_NORMAL, false},
        {"player turned 41", 220.0f, 0.0f, -139.0f, PlayerComponent::PLAYER_STATE_NORMAL, true},
        {"player turned 42", 220.0f, 0.0f, 138.0f, PlayerComponent::PLAYER_STATE_NORMAL, false},
        {"scripted animation", 220.0f, 0.0f, 180.0f, PlayerComponent::PLAYER_STATE_COMMON_ANIM, true},
        {"minigame", 220.0f, 0.0f, 180.0f, PlayerComponent::PLAYER_STATE_MINIGAME, false},
        {"cinematic", 220.0f, 0.0f, 180.0f, PlayerComponent::PLAYER_STATE_CINEMATIC, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No frame runs in this test. The fight is only asked, never started, and the reset gives
        // each case the same idle fight to ask.
        fight->ResetComponent();
        dog->SetRotation(vector3df(0.0f, 0.0f, c.dogYaw));
        Place(vector3df(0.0f, c.distance, 0.0f), c.playerYaw);
        // Written straight into the field, so that only the value counts and no state change of
        // the player runs along with it.
        Component()->state = c.playerState;
        EXPECT_EQ(fight->MayStartLeap(), c.leaps);
    }
}

TEST_F(DogFightTest, ALeapWithoutItsHitEventReturnsToIdleAndLeavesThePlayerAlone)
{
    PlayerAhead(230.0f);
    Frame();
    ASSERT_EQ(fight->GetState(), CDogFightComponent::STATE_LEAP);
    EXPECT_FALSE(soldier->automat);
    EXPECT_FALSE(ShadowVisible());
    EXPECT_EQ(sound.played, (std::vector<std::string>{"m_park_dogs_action"}));
    EXPECT_EQ(sound.stopped, (std::vector<std::string>{"m_park_dogs_idle/79"}));

    // The 300 ms leap ends on the frame that sees it finished; idle again, the player's camera back.
    camera->SetState(2);
    // Out of reach before the leap ends, so that the idle dog has no reason to leap again. The
    // camera was set to 2 above so that the 0 found below must come from the fight.
    PlayerAhead(1000.0f);
    ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_IDLE, 10));
    EXPECT_TRUE(soldier->automat);
    EXPECT_TRUE(ShadowVisible());
    EXPECT_EQ(camera->GetCameraState(), 0);
    EXPECT_TRUE(minigame.starts.empty());
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
    EXPECT_FLOAT_EQ(Player()->GetHealth(), playertest::Layout::kHealth);
    EXPECT_EQ(fight->GetStateTime(), 0) << "the step that returned adds no time";
    // The first stinger is still armed, so the action music stops on the way back.
    EXPECT_EQ(sound.Count(sound.stopped, "m_park_dogs_action/79"), 1);
    EXPECT_EQ(sound.Count(sound.played, "m_park_dogs_brass_1"), 0);
}

TEST_F(DogFightTest, TheHitKnocksThePlayerDownInFrontOfTheDog)
{
    // Both stand at x = 100 and not at the origin, so that the place checked below shows an offset
    // from the player and not a fixed point.
    Place(vector3df(100.0f, 220.0f, 0.0f), 180.0f);
    dog->SetPosition(vector3df(100.0f, 0.0f, 0.0f));
    Frame();
    ASSERT_EQ(fight->GetState(), CDogFightComponent::STATE_LEAP);
    // The same event with another name must not count as the hit: the dog stays in its leap until
    // LEAP_HIT comes.
    const std::string other = "OTHER_EVENT";
    const char* name = other.c_str();
    body->GetEventListeners().SendEvent(CDogFightComponent::kAnimationEvent, &name);
    EXPECT_EQ(fight->GetState(), CDogFightComponent::STATE_LEAP);
    LeapHit();
    ASSERT_EQ(fight->GetState(), CDogFightComponent::STATE_KNOCK_DOWN);

    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_MINIGAME);
    EXPECT_EQ(minigame.starts, (std::vector<std::string>{"line up 90000 '' -1 -1"}));
    EXPECT_EQ(fight->GetStruggleStep(), 0);
    EXPECT_EQ(soldier->weaponsShown, (std::vector<bool>{false}));
    // Player yaw 180 (a = π): the dog goes to (100 − 8, 220 − 125) and turns to yaw 0.
    EXPECT_NEAR(dog->GetPosition().X, 92.0f, 1e-3f);
    EXPECT_NEAR(dog->GetPosition().Y, 95.0f, 1e-3f);
    EXPECT_NEAR(dog->GetPosition().Z, 0.0f, 1e-3f);
    // Compared modulo 360, because half a turn from the player's 180 may be stored as 360 just as
    // well as 0.
    EXPECT_NEAR(std::remainder(dog->GetRotation().Z, 360.0f), 0.0f, 1e-3f);
    EXPECT_EQ(sound.Count(sound.played, "sfx_dog_minigame_bite_start_loop"), 1);
    EXPECT_EQ(sound.Count(sound.played, "m_park_dogs_brass_1"), 1);
    // The flag is static, shared by all dogs. The first stinger clears it, and from then on a
    // fight plays the second one, until ResetComponent sets it again.
    EXPECT_FALSE(CDogFightComponent::m_playFirstWinSound);

    // Both knock-down clips end (the dog's 300 ms leap runs on; the player's 200 ms one): struggle.
    ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_STRUGGLE, 10));
    EXPECT_FALSE(body->IsCurrentAnimFinished()) << "the dog's loop runs";
}

TEST_F(DogFightTest, WinningTheSwipeAndTheTapFreesThePlayer)
{
    // The function stops inside WaitForEvent, so `done` stays nil until DogFightEnd arrives. This
    // shows when the end of the fight reaches a script, not merely that an event was sent.
    script = std::make_unique<CLuaScriptManager>();
    script->RegisterCFunction("WaitForEvent", &HostWaitForEvent);
    const std::string source = "function w() WaitForEvent('DogFightEnd'); done = 1 end";
    ASSERT_EQ(script->LoadFromBuffer(source.data(), static_cast<int>(source.size()), "dog", true), 0);
    ASSERT_EQ(script->StartFunction(script->GetFuncRef("w"), 0, nullptr), CLuaScriptManager::START_STARTED);
    events.UpdateEvents(0);

    IntoStruggle();
    // The swipe is done: the tap comes 400 ms later (the frame that passes below 0).
    minigame.End(true);
    // The frame that sees the swipe won also takes its own 100 off the 400, so 300 remain. Three
    // more frames lead to 200, 100 and 0, and 0 still waits; the fifth goes below it and shows the
    // button.
    Frame();
    EXPECT_EQ(fight->GetStruggleStep(), 2);
    EXPECT_EQ(fight->GetTapDelay(), 300);
    Frames(3);
    ASSERT_EQ(fight->GetStruggleStep(), 2);
    EXPECT_EQ(fight->GetTapDelay(), 0);
    Frame();
    ASSERT_EQ(minigame.buttons.size(), 1u);
    EXPECT_EQ(fight->GetStruggleStep(), 3);
    const auto& button = minigame.buttons[0];
    // The place is checked only as a range: at least 100 from the left and top edges, and less
    // than the screen size minus 100 on the other two.
    EXPECT_GE(button.x, 100);
    EXPECT_LT(button.x, LEVEL_GetScreenWidth() - 100);
    EXPECT_GE(button.y, 100);
    EXPECT_LT(button.y, LEVEL_GetScreenHeight() - 100);
    EXPECT_EQ(button.duration, 1000);

    // Shown by hand, so that the check after the win can tell that the fight hid it.
    hud.visibleWidgets[CDogFightComponent::kMeleeWidget] = true;
    minigame.End(true);
    Frame();
    ASSERT_EQ(fight->GetState(), CDogFightComponent::STATE_PLAYER_WINS);
    EXPECT_FALSE(hud.visibleWidgets[CDogFightComponent::kMeleeWidget]);
    EXPECT_EQ(sound.Count(sound.stopped, "sfx_dog_minigame_bite_start_loop/0"), 1);
    EXPECT_EQ(sound.Count(sound.played, "sfx_dog_minigame_success"), 1);

    lua_State* L = script->GetState();
    lua_getglobal(L, "done");
    // Winning is not yet the end: the script still waits while the closing clips play, and is
    // woken only after the fight has gone back to idle.
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_IDLE, 10));
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
    EXPECT_EQ(soldier->weaponsShown.back(), true);
    EXPECT_TRUE(soldier->automat);
    // The queued end reaches the waiting script at the next flush.
    events.UpdateEvents(0);
    lua_getglobal(L, "done");
    EXPECT_EQ(lua_tonumber(L, -1), 1.0);
    lua_settop(L, 0);
}

TEST_F(DogFightTest, BitesComeThroughTheStruggleAndAFailedTapRestartsTheSwipe)
{
    IntoStruggle();
    // Read once the struggle has begun, so that the sums below count nothing but bites.
    const float start = Player()->GetHealth();
    // 100 ms frames: the bite falls when the state's time has passed 500, that is every 6th frame.
    // Each 2.0 bite costs the player 1.8 on the easy difficulty.
    const float bite = 2.0f * 0.9f;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FLOAT_EQ(Player()->GetHealth(), start);
    Frame();
    EXPECT_FLOAT_EQ(Player()->GetHealth(), start - bite);
    // The bite sets the time to 0 and the same frame then adds its 100. Five more frames bring it
    // to 600, and the sixth finds it above 500 and bites again.
    EXPECT_EQ(fight->GetStateTime(), kFrame);

    // Frames 1 to 5 after the bite: the swipe is done and the button shows; frame 6 sees the tap
    // failed (and bites).
    minigame.End(true);
    FramesUntilButton();
    // Ended without success, the tap sends the struggle back to step 0 with the same swipe as
    // before; it does not end the fight.
    minigame.End(false);
    Frame();
    EXPECT_FLOAT_EQ(Player()->GetHealth(), start - 2.0f * bite);
    EXPECT_EQ(fight->GetState(), CDogFightComponent::STATE_STRUGGLE);
    EXPECT_EQ(fight->GetStruggleStep(), 0);
    ASSERT_EQ(minigame.starts.size(), 2u);
    EXPECT_EQ(minigame.starts[1], minigame.starts[0]);
    // The new swipe is left unanswered, so the struggle cannot end. Twelve frames hold two more
    // bites, which makes four in all.
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(fight->GetState(), CDogFightComponent::STATE_STRUGGLE);
    EXPECT_FLOAT_EQ(Player()->GetHealth(), start - 4.0f * bite) << "bites go on";
}

TEST_F(DogFightTest, ABiteOnTwoHealthLetsTheDogWinAndStillHurts)
{
    IntoStruggle();
    // Exactly the raw strength of a bite. The dog wins although the player is left with 0.2, so
    // the choice is made on the full 2.0 and not on the 1.8 that the easy difficulty lets through.
    Player()->SetHealth(2.0f);
    ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_DOG_WINS, 8));
    // The bite is dealt after the dog won: 2.0, of which the easy difficulty lets 0.9 through.
    EXPECT_FLOAT_EQ(Player()->GetHealth(), 2.0f - 2.0f * 0.9f);
    EXPECT_EQ(sound.Count(sound.stopped, "sfx_dog_minigame_bite_start_loop/0"), 1);
    EXPECT_EQ(fight->GetStateTime(), kFrame);
    EXPECT_EQ(sound.Count(sound.played, "sfx_dog_minigame_success"), 0);

    // Back to idle with a dead player: input, camera and weapons stay as they are, no end event.
    Player()->SetHealth(0.0f);
    // The number of calls, the camera state and the player's state are noted here, to show that
    // the return to idle touches none of them.
    const std::size_t weaponCalls = soldier->weaponsShown.size();
    camera->SetState(2);
    const int playerState = Component()->state;
    bool ended = false;
    // A local struct cannot use the variables of the function around it, so it is given a pointer
    // to `ended`.
    struct Receiver : IEventRecv
    {
        bool* ended;
        void onEvent(const IEvent*, const EventManager*) override { *ended = true; }
    } receiver;
    receiver.ended = &ended;
    events.attach(CDogFightComponent::kFightEndEvent, &receiver);
    ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_IDLE, 10));
    // Flushed before the check, since an end event still waiting in the queue would otherwise go
    // unnoticed.
    events.UpdateEvents(0);
    EXPECT_FALSE(ended);
    EXPECT_EQ(soldier->weaponsShown.size(), weaponCalls);
    EXPECT_EQ(camera->GetCameraState(), 2);
    EXPECT_EQ(Component()->state, playerState);
    EXPECT_TRUE(soldier->automat);
    // The receiver lives on this function's stack while the event manager outlives the test body,
    // so it is detached and the manager flushed before it goes.
    events.detach(CDogFightComponent::kFightEndEvent, &receiver);
    events.UpdateEvents(0);
}

TEST_F(DogFightTest, TwoFightsPlayTheStingersInTurnAndTheSecondStopsTheActionMusic)
{
    for (int fightNumber = 1; fightNumber <= 2; ++fightNumber)
    {
        SCOPED_TRACE(fightNumber);
        IntoStruggle();
        minigame.End(true);
        FramesUntilButton();
        minigame.End(true);
        ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_PLAYER_WINS, 3));
        // Keeps the dog from leaping at once when it is idle again; the next IntoStruggle brings
        // the player back to 220.
        PlayerAhead(1000.0f);
        ASSERT_TRUE(FramesUntil(CDogFightComponent::STATE_IDLE, 10));
        // The counts run over both fights. The first plays stinger 1 and leaves the action music
        // on, so the second fight does not start it again, plays stinger 2 and stops the music on
        // its way back to idle.
        EXPECT_EQ(sound.Count(sound.played, "m_park_dogs_brass_1"), 1);
        EXPECT_EQ(sound.Count(sound.played, "m_park_dogs_brass_2"), fightNumber == 2 ? 1 : 0);
        EXPECT_EQ(sound.Count(sound.stopped, "m_park_dogs_action/79"), fightNumber == 2 ? 1 : 0);
        EXPECT_EQ(sound.Count(sound.played, "m_park_dogs_action"), 1) << "started only when not playing";
    }
    fight->ResetComponent();
    EXPECT_TRUE(CDogFightComponent::m_playFirstWinSound);
}

TEST_F(DogFightTest, ADeadDogOrAMissingPartDoesNothing)
{
    // The player stands in reach, where a living dog would leap in the first frame, so only its
    // death holds this one back.
    dog->SetHealth(0.0f);
    PlayerAhead(220.0f);
    Frames(3);
    EXPECT_EQ(fight->GetState(), CDogFightComponent::STATE_IDLE);

    // A dog without a motion component never fights, nor crashes on its hit event.
    auto* lame = new CGameObject(1);
    lame->AddComponent(new DogSoldier(lame));
    auto* lameBody = new NPCAnimationComponent(lame);
    lame->AddComponent(lameBody);
    auto* lameFight = new CDogFightComponent(lame);
    lame->AddComponent(lameFight);
    lame->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
    lame->Init(Zone());
    Zone()->UpdateAddRemoveLists();
    dog->SetHealth(50.0f);
    // The fight is called directly and not through its object, so no other component takes part.
    // The player is still 220 ahead of this dog too.
    lameFight->Update(kFrame);
    EXPECT_EQ(lameFight->GetState(), CDogFightComponent::STATE_IDLE);
    const char* name = "LEAP_HIT";
    lameFight->OnEvent(CDogFightComponent::kAnimationEvent, &name);
    EXPECT_EQ(lameFight->GetState(), CDogFightComponent::STATE_IDLE);

    // Without a player the complete dog does nothing either, though one stood in reach.
    PlayerAhead(220.0f);
    // Makes sure that the leap is possible at this moment, so that the missing player is the one
    // reason why nothing happens next.
    ASSERT_TRUE(fight->MayStartLeap());
    CGameObject* player = Player();
    Level()->SetPlayer(nullptr);
    fight->Update(kFrame);
    fight->OnEvent(CDogFightComponent::kAnimationEvent, &name);
    EXPECT_EQ(fight->GetState(), CDogFightComponent::STATE_IDLE);
    // Put back before the fixture tears the level down.
    Level()->SetPlayer(player);
}

} // namespace
