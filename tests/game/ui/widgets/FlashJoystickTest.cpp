/*
 * Drives FlashJoystick against a movie with a base, a stick, two hints and some radar arrows, and
 * checks where the clips end up and which events go out. Move places the stick and raises event
 * 12; releasing or hiding a pressed stick centres it and raises event 13. Flush returns the events
 * since the previous call and empties the list, so event tests call it once after construction.
 * Screen size, hand and device scale are set before the stick is built. Fading runs on
 * CBulletTime's step when such an object exists, otherwise on the frame step.
 */
#include "tests/support/services/CNullPlayerServices.h"
#include "game/ui/widgets/FlashJoystick.h"

#include "game/combat/CBulletTime.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/EvStickReleased.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IPlayerServices.h"
#include "game/ui/hud/HudRadar.h"
#include "game/ui/hud/HudState.h"
#include "tests/game/ui/widgets/ClipFixture.h"

#include <memory>

namespace clip_test
{
namespace
{

using testsupport::definePlainClip;
using testsupport::defineWidgetClip;
using testsupport::placeAt;

// Tests that leave screen() alone count on 1024 × 600, the movie's own size, so that clip
// positions and screen pixels are the same numbers.
class FlashJoystickTest : public ClipFixture
{
protected:
    /// Base "btn_joystick_bg" (120 × 120, so radius 60) with its rest position at (100, 450); stick
    /// "btn_joystick_stick" and hints "hint_pad", "hint_arrows1" there too.
    void LoadStick()
    {
        MenuMovieBuilder movie;
        const std::uint16_t base = defineWidgetClip(movie, 120, 120, false);
        const std::uint16_t stick = defineWidgetClip(movie, 40, 40, false);
        const std::uint16_t hint = definePlainClip(movie, 10, 10, SwfColor{255, 255, 0, 255});
        MenuFrame frame;
        // The arrows belong to the HUD's radar. They start at (0, 0), away from the stick, so that
        // SetPos moving them is visible.
        frame.places = {
            placeAt(base, 1, "btn_joystick_bg", 100, 450), placeAt(stick, 2, "btn_joystick_stick", 100, 450),
            placeAt(hint, 3, "hint_pad", 100, 450),        placeAt(hint, 4, "hint_arrows1", 100, 450),
            placeAt(hint, 5, "objective_arrow", 0, 0),     placeAt(hint, 6, "enemy_arrow1", 0, 0),
            placeAt(hint, 7, "enemy_arrow10", 0, 0)};
        frame.stop = true;
        movie.rootFrame(frame);
        Load(movie);
    }

    std::unique_ptr<FlashJoystick> MakeStick()
    {
        // The base path comes last, after the stick and the two hints. Ownership through a pointer
        // lets a test destroy the stick before it drops the movie.
        return std::make_unique<FlashJoystick>("btn_joystick_stick", "hint_pad", "hint_arrows1",
                                               "btn_joystick_bg");
    }

    vitrel::core::position2d<int> Position(const char* path)
    {
        const flashrt::matrix& m = Find(path)->get_matrix();
        return {static_cast<int>(m.m_[0][2] / 20.0f), static_cast<int>(m.m_[1][2] / 20.0f)};
    }
    // Row 3 of the colour transform is alpha and column 0 its multiplier: 1 leaves the clip as
    // drawn, 0 makes it invisible.
    float Alpha(const char* path) { return Find(path)->get_cxform().m_[3][0]; }
};

TEST_F(FlashJoystickTest, ConstructionReadsTheBaseAndTheScreen)
{
    LoadStick();
    std::unique_ptr<FlashJoystick> stick = MakeStick();
    EXPECT_EQ(stick->GetKind(), FlashEventableObject::KIND_JOYSTICK);
    EXPECT_EQ(stick->GetEventId(), 0);
    EXPECT_EQ(stick->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(stick->GetPos(), vitrel::core::position2d<int>(100, 450));
    EXPECT_EQ(stick->GetRadius(), 60);
    // A new stick starts with the full fade time, so Update fades it even if FadeOut was not
    // called; the last test builds on this.
    EXPECT_EQ(stick->GetFadeTime(), FlashJoystick::FADE_TIME);
    EXPECT_FLOAT_EQ(stick->GetAlpha(), 0.75f);
    EXPECT_EQ(stick->GetAnchorX(), 0);
    EXPECT_EQ(Find("btn_joystick_bg")->get_current_frame(), 1); // "activated"
}

TEST_F(FlashJoystickTest, ActivationDistanceBySize)
{
    // The anchor is the x of the corner the ring is centred on: 0 normally, the screen width when
    // left-handed. Activation equals the maximum except in the row with scale 2, where it is 225
    // against 280.
    const struct
    {
        int width, height;
        float deviceScale;
        bool leftHanded;
        int maximum;
        int activation;
        int anchor;
    } cases[] = {{1024, 600, 1.0f, false, 335, 335, 0},
                 {1280, 752, 1.0f, false, 435, 435, 0},
                 {800, 480, 1.0f, true, 280, 280, 800},
                 {512, 384, 2.0f, false, 280, 225, 0},
                 {1024, 600, 1.0f, true, 335, 335, 1024}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        screen() = ScreenSize{c.width, c.height};
        leftHanded() = c.leftHanded;
        // The lambda below captures nothing, so it can reach the row's scale through a static but
        // not through an ordinary local. The assignment is separate because a static's initialiser
        // would run for the first row only.
        static float s_scale;
        s_scale = c.deviceScale;
        // Changes one entry in a copy of the installed services and installs that, which keeps the
        // other entries as they were.
        SUiShellServices services = UI_GetShellServices();
        services.getDeviceScaleFactor = [] { return s_scale; };
        UI_InstallShellServices(services);
        LoadStick();
        std::unique_ptr<FlashJoystick> stick = MakeStick();
        EXPECT_EQ(FlashJoystick::GetMaxActivationDistance(), c.maximum);
        EXPECT_EQ(stick->GetActivationDistance(), c.activation);
        EXPECT_EQ(stick->GetAnchorX(), c.anchor);
        // The stick goes before its movie, and the next row starts with neither.
        stick.reset();
        FlashManager::GetInstance()->SetInternalState(2);
    }
}

TEST_F(FlashJoystickTest, HitRingAroundTheCorner)
{
    LoadStick();
    std::unique_ptr<FlashJoystick> stick = MakeStick();
    // Anchor (0, 600); ring 55 < d < 335.
    const struct
    {
        int x, y;
        bool hit;
    } points[] = {{30, 600, false}, {55, 600, false}, {56, 600, true},   {0, 265, false},  {0, 266, true},
                  {100, 450, true}, {236, 364, true}, {237, 363, false}, {300, 300, false}};
    for (const auto& p : points)
        EXPECT_EQ(stick->IsPointIn(p.x, p.y), p.hit) << p.x << "," << p.y;

    // Left-handed: the ring sits on the bottom-right corner.
    stick->SetLeftBoarder(1024);
    // The first point is 100 from the new anchor (1024, 600). The second hit the ring's old place
    // but is now 924 away.
    EXPECT_TRUE(stick->IsPointIn(1024 - 100, 600));
    EXPECT_FALSE(stick->IsPointIn(100, 600));
}

TEST_F(FlashJoystickTest, DragsRaiseNormalisedStickEvents)
{
    LoadStick();
    std::unique_ptr<FlashJoystick> stick = MakeStick();
    Flush();
    // Two different limits apply: the stick is drawn at most 45 pixels out, while the event is the
    // offset divided by 40 and capped at 1. So 20 gives 0.5, -30 gives -0.75, and 42 gives 1.05,
    // sent as 1. Positive y points down.
    const struct
    {
        int x, y;
        float ex, ey;
        int sx, sy;
    } drags[] = {{200, 450, 1.0f, 0.0f, 145, 450},   // 100 right: drawn 45 out, full deflection
                 {120, 450, 0.5f, 0.0f, 120, 450},   // 20 right
                 {100, 540, 0.0f, 1.0f, 100, 495},   // 90 down
                 {100, 420, 0.0f, -0.75f, 100, 420}, // 30 up
                 {142, 450, 1.0f, 0.0f, 142, 450}};  // 42: past full deflection, drawn where it is
    for (const auto& d : drags)
    {
        SCOPED_TRACE(d.x * 1000 + d.y);
        // The offset is taken from the rest position, not from the previous drag, so the rows do
        // not depend on each other.
        stick->Move(d.x, d.y);
        EXPECT_EQ(Position("btn_joystick_stick"), vitrel::core::position2d<int>(d.sx, d.sy));
        EXPECT_EQ(Position("hint_pad"), vitrel::core::position2d<int>(d.sx, d.sy));
        EXPECT_EQ(Position("hint_arrows1"), vitrel::core::position2d<int>(d.sx, d.sy));
        EXPECT_EQ(Position("btn_joystick_bg"), vitrel::core::position2d<int>(100, 450));
        const std::vector<ReceivedEvent> events = Flush();
        // One Move, one event. The check is an ASSERT because the lines after it index the list.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, 12u);
        EXPECT_EQ(events[0].size, sizeof(EvStickMove));
        EXPECT_FLOAT_EQ(events[0].x, d.ex);
        EXPECT_FLOAT_EQ(events[0].y, d.ey);
    }

    // A diagonal drag is clamped along its direction: (300, 450 + 200) → 45 / √2 each way.
    stick->Move(300, 650);
    // 45 / √2 is about 31.8 and is kept as 31. The event is computed from that whole-pixel offset:
    // 31 / 40 = 0.775, where the unrounded value would give about 0.795.
    EXPECT_EQ(Position("btn_joystick_stick"), vitrel::core::position2d<int>(131, 481));
    const std::vector<ReceivedEvent> events = Flush();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].x, 31.0f / 40.0f);
    EXPECT_FLOAT_EQ(events[0].y, 31.0f / 40.0f);
}

TEST_F(FlashJoystickTest, ReleaseAndHideSendTheReleaseAndCentreTheStick)
{
    LoadStick();
    std::unique_ptr<FlashJoystick> stick = MakeStick();
    Flush();

    stick->SetState(FlashEventableObject::STATE_PRESSED);
    EXPECT_EQ(Find("btn_joystick_stick")->get_current_frame(), 3); // "pressed"
    stick->Move(200, 450);
    stick->SetState(FlashEventableObject::STATE_RELEASED);
    // A stick has no release animation to wait for; it is back to normal when SetState returns.
    EXPECT_EQ(stick->GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(Position("btn_joystick_stick"), vitrel::core::position2d<int>(100, 450));
    std::vector<ReceivedEvent> events = Flush();
    // One event from Move and one from the release: putting the stick back in the centre raises no
    // move event of its own.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 12u);
    EXPECT_EQ(events[1].id, 13u);
    EXPECT_EQ(events[1].size, sizeof(EvStickReleased));

    // Hidden while the finger is down: the release still goes out.
    stick->SetState(FlashEventableObject::STATE_PRESSED);
    stick->Move(100, 500);
    // Discards the drag's event, so that what is read after hiding comes from hiding alone.
    Flush();
    stick->SetState(FlashEventableObject::STATE_HIDDEN);
    EXPECT_FALSE(Find("btn_joystick_stick")->get_visible());
    EXPECT_FALSE(Find("btn_joystick_bg")->get_visible());
    EXPECT_EQ(Position("btn_joystick_stick"), vitrel::core::position2d<int>(100, 450));
    events = Flush();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 13u);

    // Disabled hides both without a release; the forced active state shows them again.
    stick->SetState(FlashEventableObject::STATE_DISABLED);
    EXPECT_TRUE(Flush().empty());
    stick->ForceActiveState();
    EXPECT_TRUE(Find("btn_joystick_stick")->get_visible());
    EXPECT_TRUE(Find("btn_joystick_bg")->get_visible());
}

TEST_F(FlashJoystickTest, SetPosKeepsTheBaseOnScreen)
{
    LoadStick();
    std::unique_ptr<FlashJoystick> stick = MakeStick();
    // The base's radius of 60 must fit on the screen, so x is held to 60..1024 - 60 = 964 and y to
    // 60..600 - 60 = 540. The last row is within both ranges and stays unchanged; it also leaves
    // the stick at (300, 300), where the radar arrows are then expected.
    const struct
    {
        int x, y;
        int ex, ey;
    } cases[] = {{5, 590, 60, 540}, {2000, -10, 964, 60}, {300, 300, 300, 300}};
    for (const auto& c : cases)
    {
        stick->SetPos(c.x, c.y);
        EXPECT_EQ(stick->GetPos(), vitrel::core::position2d<int>(c.ex, c.ey));
        for (const char* clip : {"btn_joystick_bg", "btn_joystick_stick", "hint_pad", "hint_arrows1"})
            EXPECT_EQ(Position(clip), vitrel::core::position2d<int>(c.ex, c.ey)) << clip;
    }

    // The HUD's radar ring sits in the stick's centre.
    for (const char* clip : {"objective_arrow", "enemy_arrow1", "enemy_arrow10"})
        EXPECT_EQ(Position(clip), vitrel::core::position2d<int>(300, 300)) << clip;

    // From the clip: the rest position is read back from the base.
    stick->SetPosition(210, 400, true);
    EXPECT_EQ(stick->GetPos(), vitrel::core::position2d<int>(210, 400));
    EXPECT_EQ(stick->GetRadius(), 60);
}

// Player services that answer one player state for any object.
class StatePlayerServices : public CNullPlayerServices
{
public:
    // Public, so a test can switch the player's state between steps without installing the
    // services again.
    int state = EPS_NORMAL;
    bool ReadPlayer(CGameObject* object, SPlayerView& out) override
    {
        // A null object fails the read and leaves out untouched.
        if (!object)
            return false;
        // State is the one field written; the others keep what the caller had in them.
        out.State = state;
        return true;
    }
    bool IsWatchingCinematic(CGameObject*) override { return false; }
    void StartCinematic(CGameObject*, const vitrel::core::vector3d<float>&, float) override {}
    void EndCinematic(CGameObject*) override {}
    bool IsCurrentWeaponSniper(CGameObject*) override { return false; }
    bool HasAnimationComponent(CGameObject*) override { return false; }
    bool HasAnimator(CGameObject*) override { return false; }
    CComponentListenerArray* GetAnimationEventListeners(CGameObject*) override { return nullptr; }
    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject*) override { return nullptr; }
    int GetAnimationIdFromName(CGameObject*, const char*) override { return -1; }
    void PlayAnimation(CGameObject*, int) override {}
    bool GetCurrentAnimation(CGameObject*, SAnimationState&) override { return false; }
    void SetCurrentAnimationLoop(CGameObject*, bool) override {}
    void SetCurrentAnimationSpeed(CGameObject*, float) override {}
    void SetCurrentAnimationPosition(CGameObject*, int) override {}
};

TEST_F(FlashJoystickTest, BackToNormalShowsTheRadarTargetsWhileALevelRuns)
{
    LoadStick();
    Menus::HudState* hud = FlashManager::GetInstance()->GetHud();
    ASSERT_NE(hud, nullptr);
    std::unique_ptr<FlashJoystick> stick = MakeStick();

    // Starts with the targets hidden, so that finding them shown later can be credited to the
    // state change.
    hud->GetRadar().HideAll();
    // Passing through STATE_HIDDEN makes the next call a real change back to normal, the moment at
    // which the targets may be shown.
    stick->SetState(FlashEventableObject::STATE_HIDDEN);
    stick->SetState(FlashEventableObject::STATE_NORMAL);
    EXPECT_FALSE(hud->GetRadar().IsShowingTargets()); // no level

    // A level whose player is not in its normal state: still no targets.
    CLevel level;
    CGameObject player(0);
    level.SetPlayer(&player);
    StatePlayerServices players;
    IPlayerServices::Set(&players);
    players.state = IPlayerServices::EPS_CINEMATIC;
    stick->SetState(FlashEventableObject::STATE_HIDDEN);
    stick->SetState(FlashEventableObject::STATE_NORMAL);
    EXPECT_FALSE(hud->GetRadar().IsShowingTargets());

    players.state = IPlayerServices::EPS_NORMAL;
    stick->SetState(FlashEventableObject::STATE_HIDDEN);
    stick->SetState(FlashEventableObject::STATE_NORMAL);
    EXPECT_TRUE(hud->GetRadar().IsShowingTargets());
    // Both pointers refer to locals of this test. They are cleared here because players and player
    // are destroyed before level and would otherwise leave it and the global services pointing at
    // dead objects.
    IPlayerServices::Set(nullptr);
    level.SetPlayer(nullptr);
}

TEST_F(FlashJoystickTest, FadeOutFollowsTheGameClock)
{
    LoadStick();
    std::unique_ptr<FlashJoystick> stick = MakeStick();
    CBulletTime bulletTime;
    // The game clock's step for one Update; the stick picks it up from the CBulletTime object
    // without being given it.
    bulletTime.timeDelta = 500;

    stick->FadeIn();
    // Zero here means that no fade is running and the clips are fully shown. A finished fade-out
    // also reads 0, so the time alone does not tell whether the stick can be seen.
    EXPECT_EQ(stick->GetFadeTime(), 0);
    EXPECT_FLOAT_EQ(Alpha("btn_joystick_bg"), 0.75f);
    stick->FadeOut();
    // The countdown starts at 2000. Alpha holds until 1000 is left, then falls in proportion: at
    // 500 it is 0.75 × 500 / 1000 = 0.375. The repeated last row checks that further updates stay
    // at 0.
    const struct
    {
        int left;
        float alpha;
    } steps[] = {{1500, 0.75f}, {1000, 0.75f}, {500, 0.375f}, {0, 0.0f}, {0, 0.0f}};
    for (const auto& s : steps)
    {
        stick->Update();
        EXPECT_EQ(stick->GetFadeTime(), s.left);
        EXPECT_FLOAT_EQ(Alpha("btn_joystick_stick"), s.alpha) << s.left;
        EXPECT_FLOAT_EQ(Alpha("btn_joystick_bg"), s.alpha) << s.left;
    }

    // A step that overshoots ends at 0 with the clips invisible.
    stick->SetAlpha(1.0f);
    stick->FadeIn();
    EXPECT_FLOAT_EQ(Alpha("btn_joystick_bg"), 1.0f);
    stick->FadeOut();
    // 2000 - 1800 leaves 200, hence alpha 200 / 1000 = 0.2. The next step would reach -1600 and is
    // held at 0, which also keeps alpha from going negative.
    bulletTime.timeDelta = 1800;
    stick->Update();
    EXPECT_FLOAT_EQ(Alpha("btn_joystick_bg"), 0.2f);
    stick->Update();
    EXPECT_EQ(stick->GetFadeTime(), 0);
    EXPECT_FLOAT_EQ(Alpha("btn_joystick_bg"), 0.0f);
}

TEST_F(FlashJoystickTest, FadeWithoutALevelCountsTheFrameStep)
{
    LoadStick();
    std::unique_ptr<FlashJoystick> stick = MakeStick();
    // The frame step is used only when no CBulletTime exists, so one left over from another test
    // would make the numbers below meaningless.
    ASSERT_EQ(CBulletTime::Singleton, nullptr);
    frameStep() = 750;
    stick->Update();
    stick->Update();
    // No FadeOut call is needed: the new stick's 2000 less 2 × 750 leaves 500, half of the falling
    // part, so alpha is 0.75 × 0.5.
    EXPECT_EQ(stick->GetFadeTime(), 500);
    EXPECT_FLOAT_EQ(Alpha("btn_joystick_bg"), 0.375f);
}

} // namespace
} // namespace clip_test
