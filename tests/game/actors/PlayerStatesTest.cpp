// The player component's life cycle, its state machine's leave and enter actions, sprinting and
// the events it receives, with recording HUD, minigame, weapon and bullet-time services.

#include "engine/io/CMemoryStream.h"
#include "game/actors/PlayerComponent.h"
#include "game/objects/CComponentPlayerComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "tests/game/actors/PlayerTestServices.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using P = PlayerComponent;

// Fixture whose recorders receive what the player does to the HUD, minigame, weapons and bullet
// time. The player is constructed with its object alone, so the recorders have to exist before
// SetUp creates it. Members are destroyed in reverse order of declaration, so `object` goes before
// the event manager and the recorders; keep it declared below them.
class PlayerStatesTest : public ::testing::Test
{
public:
    // Creating and adding the player already runs one reset: the first test finds one minigame
    // reset and one bullet-time reset without asking for them. Tests that look at recorded calls
    // or counts therefore clear them first or allow for this one.
    void SetUp() override
    {
        player = new PlayerComponent(&object);
        object.AddComponent(player);
    }

    playertest::RecordingHud hud;
    playertest::RecordingMinigame minigame;
    playertest::RecordingWeapons weapons;
    playertest::RecordingBulletTime bulletTime;
    GlobalEventManager events;
    CGameObject object{1};
    // Handed to `object` in SetUp and not deleted by the fixture.
    PlayerComponent* player = nullptr;
};

// Checks the state that SetUp leaves, then dirties the fields and resets again, so that a cleared
// field can be told from one that was never touched.
TEST_F(PlayerStatesTest, AResetPlayerFallsFromStillnessAndKeepsItsFiringCountdowns)
{
    EXPECT_EQ(player->state, P::PLAYER_STATE_AIRBORNE);
    EXPECT_EQ(player->objectiveObjectId, -1);
    EXPECT_TRUE(player->deathCameraArmed);
    EXPECT_TRUE(player->specialJumpSlowMotion);
    EXPECT_EQ(player->freeLookIntensities[4], 1.0f);
    // -FLT_MAX is the lowest finite float, below any real height, and stands for no fall being
    // measured. Other tests here expect the same value once a fall is forgotten.
    EXPECT_EQ(player->fallStartHeight, -FLT_MAX);
    // The skip, melee and minigame widgets are hidden, the minigame reset, bullet time reset.
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_SKIP_CINEMATIC]);
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_MELEE]);
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_MINIGAME_AREA]);
    EXPECT_EQ(minigame.resets, 1);
    EXPECT_EQ(bulletTime.resets, 1);

    // Each value from here on differs from what the reset should leave, so a field the reset skips
    // fails its check. The state also has to move away from airborne, or the transition back could
    // not be seen.
    player->state = P::PLAYER_STATE_NORMAL;
    player->controlVelocity = vector3df(1, 2, 0);
    player->airVelocity = vector3df(0, 0, -3);
    player->aimPitch = 20.0f;
    player->aimYawOffset = -35.0f;
    player->aimTimer = 500;
    player->spawnProtectionTimer = 700;
    player->autoCrouchTimer = 800;
    player->slowMotionOffTimer = 900;
    player->actionMusicTimer = 1000;
    player->autoRun = player->autoSprint = player->sprinting = true;
    player->targetedBy.insert(&object);
    player->lastTargetedByCount = 1;
    // Tilted onto the Y axis so that the return to straight up, (0, 0, 1), is visible.
    player->groundNormal = vector3df(0, 1, 0);
    // Dropped so that the "clearRadar" found below must come from the second reset and not from
    // SetUp.
    hud.calls.clear();

    player->ResetComponent();
    EXPECT_EQ(player->state, P::PLAYER_STATE_AIRBORNE);
    // The reset records the state it left, as a normal state change does, instead of blanking the
    // history.
    EXPECT_EQ(player->previousState, P::PLAYER_STATE_NORMAL);
    EXPECT_EQ(player->controlVelocity, vector3df());
    EXPECT_EQ(player->airVelocity, vector3df());
    EXPECT_EQ(player->aimPitch, 0.0f);
    EXPECT_EQ(player->aimYawOffset, 0.0f);
    EXPECT_EQ(player->aimTimer, 0);
    EXPECT_EQ(player->spawnProtectionTimer, 0);
    EXPECT_FALSE(player->autoRun || player->autoSprint || player->sprinting);
    EXPECT_TRUE(player->targetedBy.empty());
    EXPECT_EQ(player->lastTargetedByCount, 0);
    EXPECT_EQ(player->groundNormal, vector3df(0, 0, 1));
    EXPECT_TRUE(hud.Called("clearRadar"));
    // The count runs on from SetUp: one reset there plus this one gives 2.
    EXPECT_EQ(bulletTime.resets, 2);
    // The firing countdowns and the action music are left to their own updates.
    EXPECT_EQ(player->autoCrouchTimer, 800);
    EXPECT_EQ(player->slowMotionOffTimer, 900);
    EXPECT_EQ(player->actionMusicTimer, 1000);
}

// Table of single transitions, all run on the same player. Whatever one case leaves behind is
// still there in the next, so each `prepare` has to set the fields and widgets its own check
// depends on.
TEST_F(PlayerStatesTest, LeaveAndEnterActions)
{
    struct Case
    {
        const char* what;
        // Written straight into the player's state, so the enter actions of this state do not run;
        // `prepare` supplies what they would have left, if the case needs it.
        int from;
        int to;
        // Runs after the recorded HUD and weapon calls are cleared and just before SetState.
        std::function<void(PlayerStatesTest&)> prepare;
        std::function<void(PlayerStatesTest&)> check;
    };
    const Case cases[] = {
        {"leaving the normal state ends the reload hold", P::PLAYER_STATE_NORMAL, P::PLAYER_STATE_AIRBORNE,
         [](PlayerStatesTest& t) { t.player->reloadAnimRunning = true; },
         [](PlayerStatesTest& t) { EXPECT_FALSE(t.player->reloadAnimRunning); }},
        {"re-entering the cinematic zeroes the velocities again", P::PLAYER_STATE_CINEMATIC,
         P::PLAYER_STATE_CINEMATIC,
         [](PlayerStatesTest& t)
         {
             // Going from the cinematic to itself must still run the actions: if SetState returned
             // early for an equal state, these values would survive.
             t.player->controlVelocity = vector3df(0.3f, 0, 0);
             t.player->airVelocity = vector3df(0, 0, -0.5f);
             t.player->moveX = 20.0f;
             t.player->fallStartHeight = 120.0f;
         },
         [](PlayerStatesTest& t)
         {
             EXPECT_EQ(t.player->controlVelocity, vector3df());
             EXPECT_EQ(t.player->airVelocity, vector3df());
             EXPECT_EQ(t.player->moveX, 0.0f);
             EXPECT_EQ(t.player->previousState, P::PLAYER_STATE_CINEMATIC);
             EXPECT_EQ(t.player->fallStartHeight, -FLT_MAX);
         }},
        {"leaving the dive restores a visible crouch button, not a hidden sprint button",
         P::PLAYER_STATE_DIVE, P::PLAYER_STATE_NORMAL,
         [](PlayerStatesTest& t)
         {
             // The leave action goes by these two remembered flags, not by what the HUD shows at
             // that moment.
             t.player->crouchButtonWasVisible = true;
             t.player->sprintButtonWasVisible = false;
             t.player->diveRolling = true;
         },
         [](PlayerStatesTest& t)
         {
             EXPECT_TRUE(t.hud.visibleWidgets[P::HUD_CROUCH]);
             EXPECT_FALSE(t.hud.visibleWidgets[P::HUD_SPRINT]);
             EXPECT_FALSE(t.player->diveRolling);
             EXPECT_TRUE(t.hud.Called("sniperJumpMP"));
         }},
        {"leaving the dive keeps a hidden crouch button hidden and shows the sprint button",
         P::PLAYER_STATE_DIVE, P::PLAYER_STATE_NORMAL,
         [](PlayerStatesTest& t)
         {
             // Starts visible while the remembered flag says hidden, so leaving the dive has to
             // hide the button actively; merely not showing it would fail.
             t.hud.visibleWidgets[P::HUD_CROUCH] = true;
             t.player->crouchButtonWasVisible = false;
             t.player->sprintButtonWasVisible = true;
         },
         [](PlayerStatesTest& t)
         {
             EXPECT_FALSE(t.hud.visibleWidgets[P::HUD_CROUCH]);
             EXPECT_TRUE(t.hud.visibleWidgets[P::HUD_SPRINT]);
         }},
        {"entering the minigame hands the controls over", P::PLAYER_STATE_NORMAL, P::PLAYER_STATE_MINIGAME,
         [](PlayerStatesTest& t)
         {
             // A stick and a trigger still held on entry would otherwise keep acting during the
             // minigame, so entering must zero both axes and drop the fire flag.
             t.player->moveX = 15.0f;
             t.player->moveY = -4.0f;
             t.player->fireHeld = true;
         },
         [](PlayerStatesTest& t)
         {
             EXPECT_TRUE(t.hud.Called("crosshair-"));
             EXPECT_TRUE(t.hud.Called("releaseSprint"));
             EXPECT_TRUE(t.hud.Called("resetStick"));
             EXPECT_TRUE(t.hud.visibleWidgets[P::HUD_MINIGAME_AREA]);
             EXPECT_EQ(t.player->moveX, 0.0f);
             EXPECT_EQ(t.player->moveY, 0.0f);
             EXPECT_FALSE(t.player->fireHeld);
         }},
        {"leaving the minigame resets a running one and gives the controls back", P::PLAYER_STATE_MINIGAME,
         P::PLAYER_STATE_NORMAL,
         [](PlayerStatesTest& t)
         {
             t.minigame.started = true;
             // SetUp has already counted a reset, so the count restarts here and the 1 expected
             // below belongs to this transition alone.
             t.minigame.resets = 0;
             t.player->minigameBlocked = true;
             t.hud.visibleWidgets[P::HUD_MINIGAME_AREA] = true;
         },
         [](PlayerStatesTest& t)
         {
             EXPECT_EQ(t.minigame.resets, 1);
             EXPECT_FALSE(t.player->minigameBlocked);
             EXPECT_TRUE(t.hud.Called("crosshair+"));
             EXPECT_FALSE(t.hud.visibleWidgets[P::HUD_MINIGAME_AREA]);
         }},
        {"leaving a minigame that has ended resets nothing", P::PLAYER_STATE_MINIGAME, P::PLAYER_STATE_NORMAL,
         [](PlayerStatesTest& t)
         {
             // This flag alone separates the case from the one before: started gives one reset on
             // leaving, not started gives none.
             t.minigame.started = false;
             t.minigame.resets = 0;
         },
         [](PlayerStatesTest& t) { EXPECT_EQ(t.minigame.resets, 0); }},
        {"a scripted animation stops the shooting without forcing it", P::PLAYER_STATE_NORMAL,
         P::PLAYER_STATE_COMMON_ANIM, [](PlayerStatesTest& t) { t.player->moveY = 20.0f; },
         [](PlayerStatesTest& t)
         {
             // Exactly one weapon call is allowed, so a second, forcing call would fail. The
             // ASSERT also guards the index below; it returns from this lambda only, and the table
             // goes on with the next case.
             ASSERT_EQ(t.weapons.calls.size(), 1u);
             EXPECT_EQ(t.weapons.calls[0], "stopShooting");
             EXPECT_EQ(t.player->moveY, 0.0f);
         }},
        {"leaving the special jump forgets the fall", P::PLAYER_STATE_SPECIAL_JUMP, P::PLAYER_STATE_NORMAL,
         [](PlayerStatesTest& t) { t.player->fallStartHeight = 50.0f; },
         [](PlayerStatesTest& t) { EXPECT_EQ(t.player->fallStartHeight, -FLT_MAX); }},
        {"leaving the airborne state keeps the fall's height", P::PLAYER_STATE_AIRBORNE,
         P::PLAYER_STATE_NORMAL, [](PlayerStatesTest& t) { t.player->fallStartHeight = 50.0f; },
         [](PlayerStatesTest& t) { EXPECT_EQ(t.player->fallStartHeight, 50.0f); }},
        {"leaving the head-butt hides its hurt clips and forgets the victim", P::PLAYER_STATE_HEAD_BUTT,
         P::PLAYER_STATE_NORMAL, [](PlayerStatesTest& t) { t.player->headButtVictim = &t.object; },
         [](PlayerStatesTest& t)
         {
             // `prepare` used the player's own object as the victim, since any non-null pointer is
             // enough to show that it is cleared.
             EXPECT_EQ(t.player->headButtVictim, nullptr);
             EXPECT_TRUE(t.hud.Called("hide hurtanim1"));
             EXPECT_TRUE(t.hud.Called("hide hurtanim2"));
             EXPECT_TRUE(t.hud.Called("hide hurtanim3"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Order matters: the state is planted first, then old calls are dropped, then the case
        // prepares, so that `check` sees only what `prepare` and SetState caused.
        player->state = c.from;
        hud.calls.clear();
        weapons.calls.clear();
        c.prepare(*this);
        player->SetState(c.to);
        EXPECT_EQ(player->state, c.to);
        EXPECT_EQ(player->previousState, c.from);
        c.check(*this);
    }
}

// Switching off leads to the normal state even when no minigame was running, as from airborne, and
// spares only the dive. Switching on takes over from the dive as well.
TEST_F(PlayerStatesTest, TheMinigameSwitchLeavesTheDiveAlone)
{
    struct Case
    {
        int from;
        bool on;
        int expected;
    };
    const Case cases[] = {
        {P::PLAYER_STATE_DIVE, false, P::PLAYER_STATE_DIVE},
        {P::PLAYER_STATE_MINIGAME, false, P::PLAYER_STATE_NORMAL},
        {P::PLAYER_STATE_AIRBORNE, false, P::PLAYER_STATE_NORMAL},
        {P::PLAYER_STATE_DIVE, true, P::PLAYER_STATE_MINIGAME},
        {P::PLAYER_STATE_CINEMATIC, true, P::PLAYER_STATE_MINIGAME},
    };
    for (const Case& c : cases)
    {
        player->state = c.from;
        player->EnableMinigame(c.on);
        EXPECT_EQ(player->state, c.expected) << c.from << (c.on ? " on" : " off");
    }
    // The last case left the player in the minigame, so the forced walk starts from there. Ending
    // it gives the normal state, not a return to the minigame.
    player->ForceAnimWalk(true);
    EXPECT_EQ(player->state, P::PLAYER_STATE_FORCED_WALK);
    player->ForceAnimWalk(false);
    EXPECT_EQ(player->state, P::PLAYER_STATE_NORMAL);
}

// Starting a sprint remembers whether the fire button was visible and hides it; stopping uses that
// memory. Each case runs one start and one stop.
TEST_F(PlayerStatesTest, SprintingHidesTheFireButtonAndGivesItBackAsItWas)
{
    struct Case
    {
        int state;
        bool fireVisible;
        // Whether a sniper weapon is reported; only then may the sprint record "sniper-" at its
        // start and "sniper+" at its end.
        bool sniper;
        bool visibleAfter;
        // True when stopping puts the button on the list of widgets hidden by hide-all instead of
        // showing it. In the minigame case the button was visible, so the memory is true, yet it
        // stays hidden and the list holds HUD_FIRE.
        bool keptForShowAll;
    };
    const Case cases[] = {
        {P::PLAYER_STATE_NORMAL, true, false, true, false},
        {P::PLAYER_STATE_NORMAL, false, false, false, false},
        // The minigame hid all controls: the fire button stays hidden and returns with them.
        {P::PLAYER_STATE_MINIGAME, true, false, false, true},
        {P::PLAYER_STATE_NORMAL, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "state " << c.state << " fire " << c.fireVisible << " sniper " << c.sniper);
        player->state = c.state;
        hud.visibleWidgets[P::HUD_FIRE] = c.fireVisible;
        // An entry left by the minigame case would make the following sniper case look as if it
        // had kept the button too.
        hud.hiddenByHideAll.clear();
        hud.calls.clear();
        weapons.sniper = c.sniper;
        player->fireHeld = true;

        player->SetSprinting(true, false);
        EXPECT_TRUE(player->IsSprinting());
        EXPECT_FALSE(player->fireHeld);
        EXPECT_FALSE(hud.visibleWidgets[P::HUD_FIRE]);
        // The memory must be taken before hiding; taken afterwards it would be false in all cases
        // and the button would never return.
        EXPECT_EQ(player->fireButtonWasVisible, c.fireVisible);
        EXPECT_EQ(hud.Called("sniper-"), c.sniper);

        player->SetSprinting(false, false);
        EXPECT_FALSE(player->IsSprinting());
        EXPECT_EQ(hud.visibleWidgets[P::HUD_FIRE], c.visibleAfter);
        EXPECT_EQ(!hud.hiddenByHideAll.empty(), c.keptForShowAll);
        if (c.keptForShowAll)
        {
            EXPECT_EQ(hud.hiddenByHideAll[0], P::HUD_FIRE);
        }
        EXPECT_EQ(hud.Called("sniper+"), c.sniper);
    }

    // Asking for the state the player is in changes nothing unless forced.
    player->state = P::PLAYER_STATE_NORMAL;
    // The memory says hidden while the button is visible, which makes the stop branch observable.
    // The unforced call returns without touching the button, as the player is not sprinting; the
    // forced one restores the remembered false and hides it.
    player->fireButtonWasVisible = false;
    hud.visibleWidgets[P::HUD_FIRE] = true;
    player->SetSprinting(false, false);
    EXPECT_TRUE(hud.visibleWidgets[P::HUD_FIRE]);
    player->SetSprinting(false, true);
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_FIRE]);
}

// Unlike SetSprinting(false, ...), switching auto-sprint off clears the sprint alone and does not
// restore the fire button.
TEST_F(PlayerStatesTest, AutoSprintOffStopsTheSprintWithoutItsEffects)
{
    hud.visibleWidgets[P::HUD_FIRE] = true;
    player->SetSprinting(true, false);
    // Needed first, because switching off has an effect only when auto-sprint was on; the second
    // half of the test shows the other case.
    player->SetAutoSprint(true);
    player->SetAutoSprint(false);
    EXPECT_FALSE(player->IsSprinting());
    // The button was visible before the sprint, so an ordinary stop would have shown it again.
    EXPECT_FALSE(hud.visibleWidgets[P::HUD_FIRE]);

    // Switching it off while it is off leaves a sprint alone.
    player->SetSprinting(true, false);
    player->SetAutoSprint(false);
    EXPECT_TRUE(player->IsSprinting());
}

TEST_F(PlayerStatesTest, ReleasingTheButtonsStopsSprintFireAndStick)
{
    player->SetSprinting(true, false);
    player->fireHeld = true;
    player->moveX = 10.0f;
    player->moveY = 25.0f;
    // Starting the sprint may have recorded HUD calls; clearing them ties the two calls checked
    // below to the release.
    hud.calls.clear();
    player->ForceReleaseButtons();
    EXPECT_FALSE(player->IsSprinting());
    EXPECT_FALSE(player->fireHeld);
    EXPECT_EQ(player->moveX, 0.0f);
    EXPECT_EQ(player->moveY, 0.0f);
    EXPECT_TRUE(hud.Called("releaseSprint"));
    EXPECT_TRUE(hud.Called("resetStick"));
}

TEST_F(PlayerStatesTest, CommonAnimationNamesAreCutTo127Characters)
{
    // 200 characters go in and 127 come out. Reading the name back as a C string also shows that a
    // terminator follows the 127th character.
    const std::string longName(200, 'a');
    player->SetCommonAnim(longName.c_str(), true);
    EXPECT_EQ(std::string(player->commonAnimName), std::string(127, 'a'));
    EXPECT_TRUE(player->commonAnimMoves);
    // A short name after a long one must end at its own terminator, with none of the earlier 'a'
    // characters showing behind it.
    player->SetCommonAnim("mc_open_door", false);
    EXPECT_STREQ(player->commonAnimName, "mc_open_door");
    EXPECT_FALSE(player->commonAnimMoves);
}

// The payload is an untyped pointer whose meaning depends on the event id: event 2 carries a
// motion vector, event 5 the address of a C string pointer. Sending the wrong type for an id would
// be misread.
TEST_F(PlayerStatesTest, EventsFromTheBodyAndTheHealth)
{
    const vector3df motion(1.5f, -2.0f, 0.25f);
    player->OnEvent(2, &motion);
    EXPECT_EQ(player->animMotionDelta, motion);
    // A death notice may carry no damage record; unknown events and names change nothing.
    player->OnEvent(10, nullptr);
    const char* unknown = "NOT_AN_EVENT";
    player->OnEvent(5, &unknown);
    player->OnEvent(42, &motion);
    EXPECT_EQ(player->animMotionDelta, motion);
}

TEST_F(PlayerStatesTest, EnablingPassesTheFlagToWeaponAndControls)
{
    player->Enable(false);
    EXPECT_FALSE(player->IsEnabled());
    player->Enable(true);
    EXPECT_TRUE(player->IsEnabled());
    // Exactly two calls, one per Enable, also means that creating the player does not touch the
    // weapon switch. The ASSERT keeps the indexing below within range.
    ASSERT_EQ(weapons.calls.size(), 2u);
    EXPECT_EQ(weapons.calls[0], "weapon-");
    EXPECT_EQ(weapons.calls[1], "weapon+");
    // The look, stick, fire, slow-motion and touch events reach the control once enabled.
    events.UpdateEvents(0);
    const auto& receivers = events.GetReceiverMap();
    for (unsigned int id : {4u, 10u, 12u, 13u, 15u, 16u, 22u, 23u, 26u})
    {
        auto found = receivers.find(id);
        // Has to be an ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(found, receivers.end()) << id;
        // Receivers are looked up by their CPlayerControl address. With several base classes that
        // address can differ from the PlayerComponent's own, hence the cast.
        EXPECT_EQ(found->second.count(static_cast<CPlayerControl*>(player)), 1u) << id;
    }
}

// Runs outside the fixture, with no recording services created, so construction, Load and Init
// have to manage without them.
TEST(PlayerLoadTest, GravityComesFromTheOwnRecordOrTheTemplate)
{
    struct Case
    {
        const char* what;
        bool ownRecord;
        // Leaves off the last integer of the record; the gravity itself is still present in it.
        bool cut;
        float expectedAmplitude;
    };
    // Float 6 of the record is the gravity (20 in the own record, 50 in the template); × 0.0001.
    const Case cases[] = {{"own record", true, false, 0.002f},
                          {"template", false, false, 0.005f},
                          {"cut own record falls back to the template", true, true, 0.005f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared before the object so that the template outlives the player using it.
        CComponentPlayerComponent shared;
        // The template's gravity: 50 × 0.0001 = 0.005.
        shared.m_value = 50.0f;
        CGameObject object(1);
        auto* player = new PlayerComponent(&object);
        object.AddComponent(player);
        player->SetTemplate(&shared);

        testsupport::GolBytes bytes;
        bytes.Str("player");
        // Only float 6 is 20; the others are 1. A reader that is off by one field would arrive at
        // 1 × 0.0001 = 0.0001 and fail instead of passing by chance.
        for (int i = 1; i <= 17; ++i)
            bytes.Float(i == 6 ? 20.0f : 1.0f);
        bytes.Int(0).Int(0);
        // A complete record is a string, 17 floats and three integers. Without the third integer
        // the expected result is the template's 0.005, not 0.002, so a record that ends early must
        // not contribute the gravity already read from it.
        if (!c.cut)
            bytes.Int(0);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Data().size()), false);
        // A null stream means that the object has no record of its own, which selects the
        // template.
        player->Load(c.ownRecord ? &stream : nullptr);
        player->Init();
        // Compared with float tolerance, because the product with 0.0001 need not round to the
        // same bits as the literal.
        EXPECT_FLOAT_EQ(player->gravityAmplitude, c.expectedAmplitude);
        EXPECT_EQ(player->gravityDirection, vector3df(0, 0, -1));
        // The acceleration is the direction times the amplitude: for the own record, -1 × 0.002 =
        // -0.002 along Z.
        EXPECT_FLOAT_EQ(player->gravityAcceleration.Z, -c.expectedAmplitude);
    }
}

} // namespace
