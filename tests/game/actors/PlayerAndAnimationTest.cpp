/*
 * Drives PlayerComponent and CAnimationComponent on bare CGameObjects, with no level around them.
 * Each test attaches a component, sets its fields or calls its methods, and checks the result
 * directly; the longer tests then ask the same object through the global IPlayerServices. That
 * second path has to find the component on the object it is given, so the tests also hand it
 * objects without one, and null. State carries over from step to step inside a test, so many
 * expectations hold only in the order written.
 */
#include "tests/support/services/CNullBulletTimeServices.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IPlayerServices.h"
#include "tests/game/actors/PlayerTestServices.h"

#include <gtest/gtest.h>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// Compares axis by axis with a tolerance, because sines and cosines of degree angles rarely come
// out as exact floats. A failure is reported at a line in this helper, so the label is what tells
// the calls apart.
void expectNear(const vector3df& actual, const vector3df& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

TEST(PlayerComponentTest, AimVectorsFollowTheBodyYawPlusTheOffset)
{
    CGameObject player(1);
    auto* component = new PlayerComponent(&player);
    player.AddComponent(component);
    player.SetRotation(vector3df(0, 0, 60));
    // Body yaw 60 plus offset 30 makes the aim yaw 90, from which the expected vectors are worked
    // out.
    component->SetAimYawOffset(30);
    component->aimPitch = 30;
    // Yaw 90: front (−1, 0, 0), right (0, 1, 0); pitch 30: (−cos 30, 0, sin 30).
    EXPECT_FLOAT_EQ(component->GetAimYaw(), 90.0f);
    expectNear(component->GetAimVectorFront(), vector3df(-1, 0, 0), "front");
    expectNear(component->GetAimVectorRight(), vector3df(0, 1, 0), "right");
    // The front vector is scaled by cos 30 = 0.8660254 and sin 30 = 0.5 goes into Z, so a positive
    // pitch aims upward.
    expectNear(component->GetAimVector(), vector3df(-0.8660254f, 0, 0.5f), "aim");

    struct Wrap
    {
        float in;
        float out;
    };
    // The stored offset stays in the half-open range from −180 up to but not including 180: 190 −
    // 360 = −170, −190 + 360 = 170, and both 180 and 540 land on −180.
    for (const Wrap& w :
         {Wrap{180, -180}, Wrap{-180, -180}, Wrap{190, -170}, Wrap{-190, 170}, Wrap{540, -180}})
    {
        component->SetAimYawOffset(w.in);
        EXPECT_FLOAT_EQ(component->GetAimYawOffset(), w.out) << w.in;
    }
}

TEST(PlayerComponentTest, ControlTestsStatesAndTheServicesView)
{
    CGameObject player(1);
    auto* component = new PlayerComponent(&player);
    player.AddComponent(component);

    // The rows sit on and just past each limit. A length of exactly 2 is not yet movement but (2,
    // 0.1) is; (12, 16) has length 20 and does not run, while (12, 16.1), about 20.08, does.
    struct Stick
    {
        float x, y;
        bool active, movement, run;
    };
    // A finger resting on the stick's centre moves it by (0, 0.1).
    const Stick sticks[] = {{0, 0, false, false, false}, {0, 0.1f, true, false, false},
                            {2, 0, true, false, false},  {2, 0.1f, true, true, false},
                            {12, 16, true, true, false}, {12, 16.1f, true, true, true}};
    for (const Stick& s : sticks)
    {
        component->moveX = s.x;
        component->moveY = s.y;
        EXPECT_EQ(component->ControlActive(), s.active) << s.x << "," << s.y;
        EXPECT_EQ(component->ControlMovementActive(), s.movement) << s.x << "," << s.y;
        EXPECT_EQ(component->ControlRunActive(), s.run) << s.x << "," << s.y;
    }

    component->RequestAiming(100);
    // The shorter request must not cut the longer one: aiming still holds after 60 ms, when 50
    // would have run out, and ends at exactly 100. Adding the two up would keep it on until 150.
    component->RequestAiming(50);
    component->Update(60);
    EXPECT_TRUE(component->IsAiming());
    component->Update(40);
    EXPECT_FALSE(component->IsAiming());
    component->state = PlayerComponent::PLAYER_STATE_CINEMATIC;
    EXPECT_TRUE(component->IsWatchingCinematic());

    IPlayerServices* services = IPlayerServices::Get();
    ASSERT_NE(services, nullptr);
    IPlayerServices::SPlayerView view;
    ASSERT_TRUE(services->ReadPlayer(&player, view));
    // The view carries the state as a plain number, and 6 is PLAYER_STATE_CINEMATIC.
    EXPECT_EQ(view.State, 6);
    EXPECT_TRUE(view.WatchingCinematic);
    // True because the stick loop left the component at its last row, (12, 16.1).
    EXPECT_TRUE(view.ControlMovementActive);
    component->Enable(false);
    // A marker value: a refused read has to leave the caller's view untouched. Only ReadPlayer
    // refuses a disabled component; the cinematic query below still answers for it.
    view.State = -1;
    EXPECT_FALSE(services->ReadPlayer(&player, view));
    EXPECT_EQ(view.State, -1);
    EXPECT_TRUE(services->IsWatchingCinematic(&player));
    CGameObject other(2);
    EXPECT_FALSE(services->ReadPlayer(&other, view));
    EXPECT_FALSE(services->ReadPlayer(nullptr, view));
}

/// Bullet time as the player sees it: active until deactivated.
class ActiveBulletTime : public CNullBulletTimeServices
{
public:
    // Installs itself for as long as it lives. The destructor sets null and does not put back an
    // earlier service.
    ActiveBulletTime() { Set(this); }
    ~ActiveBulletTime() override { Set(nullptr); }
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return 0; }
    bool IsActive() override { return active; }
    void Activate(bool) override { active = true; }
    void Deactivate() override { active = false; }
    bool active = true;
};

TEST(PlayerComponentTest, CinematicsTakeThePlayerOutOfPlayOnceAndGiveItBack)
{
    // Declared before the player so that it is destroyed after it.
    ActiveBulletTime bulletTime;
    CGameObject player(1);
    auto* component = new PlayerComponent(&player);
    player.AddComponent(component);
    component->state = PlayerComponent::PLAYER_STATE_HEAD_BUTT;
    component->moveX = 10.0f;
    component->aimYawOffset = 25.0f;
    IPlayerServices* services = IPlayerServices::Get();
    ASSERT_NE(services, nullptr);

    services->StartCinematic(&player, vector3df(1, 2, 3), 1.0f);
    EXPECT_TRUE(component->watchingCinematic);
    EXPECT_TRUE(services->IsWatchingCinematic(&player));
    EXPECT_EQ(component->state, PlayerComponent::PLAYER_STATE_CINEMATIC);
    EXPECT_EQ(component->previousState, PlayerComponent::PLAYER_STATE_HEAD_BUTT);
    EXPECT_FALSE(bulletTime.active) << "bullet time ended";
    EXPECT_EQ(component->moveX, 0.0f);
    EXPECT_EQ(component->aimYawOffset, 25.0f) << "the aim is kept while watching";

    // Were this start not ignored, the cinematic state would be saved as the previous one and the
    // head butt lost.
    services->StartCinematic(&player, vector3df(), 0.0f);
    EXPECT_EQ(component->previousState, PlayerComponent::PLAYER_STATE_HEAD_BUTT)
        << "a second start is ignored";

    services->EndCinematic(&player);
    EXPECT_FALSE(component->watchingCinematic);
    // Ending goes to the normal state, not back to the saved head butt, and only now is the aim
    // offset cleared.
    EXPECT_EQ(component->state, PlayerComponent::PLAYER_STATE_NORMAL);
    EXPECT_EQ(component->aimYawOffset, 0.0f);
    EXPECT_FALSE(services->IsCurrentWeaponSniper(&player)) << "no arsenal";
    CGameObject other(2);
    {
        // The level turns the sniper view back on after a cinematic when the rifle is current.
        playertest::RecordingWeapons weapons;
        EXPECT_FALSE(services->IsCurrentWeaponSniper(&player));
        weapons.sniper = true;
        EXPECT_TRUE(services->IsCurrentWeaponSniper(&player));
        EXPECT_FALSE(services->IsCurrentWeaponSniper(&other)) << "not the local player";
    }

    // Objects without a player component are left alone.
    services->StartCinematic(&other, vector3df(), 0.0f);
    // No expectation follows; the two calls pass by returning without a crash.
    services->EndCinematic(nullptr);
}

TEST(AnimationComponentTest, TheCurrentClipPlaysLoopsEndsAndMirrorsOnReversal)
{
    CGameObject object(1);
    auto* animation = new CAnimationComponent(&object);
    object.AddComponent(animation);
    // Ids count up from 0 in the order clips are added. Lookup by name is case-sensitive and gives
    // -1 for an unknown or null name.
    EXPECT_EQ(animation->AddClip("idle", 1000), 0);
    EXPECT_EQ(animation->AddClip("death", 400), 1);
    EXPECT_EQ(animation->GetAnimnationIdFromName("death"), 1);
    EXPECT_EQ(animation->GetAnimnationIdFromName("Death"), -1);
    EXPECT_EQ(animation->GetAnimnationIdFromName(nullptr), -1);

    EXPECT_FALSE(animation->HasCurrentAnimation());
    // No clip has id 7, so the call changes nothing.
    animation->PlayAnimation(7, 0);
    EXPECT_FALSE(animation->HasCurrentAnimation());

    animation->PlayAnimation(1, 0);
    ASSERT_TRUE(animation->HasCurrentAnimation());
    EXPECT_EQ(animation->GetCurrentAnimation().length, 400);
    animation->Update(0);
    EXPECT_EQ(animation->GetCurrentAnimation().position, 0.0f);
    animation->Update(300);
    EXPECT_EQ(animation->GetCurrentAnimation().position, 300.0f);
    // Reversing mirrors the position: 399 − 300.
    animation->SetCurrentSpeed(-2.0f);
    EXPECT_EQ(animation->GetCurrentAnimation().position, 99.0f);
    // Backward play counts its time up like forward play and ends when it reaches the length.
    animation->Update(60);
    EXPECT_FALSE(animation->GetCurrentAnimation().ended);
    // At speed −2 the 60 ms count double: 99 + 120 = 219. The next 100 ms would reach 419, past
    // the length of 400, so the clip ends and stays on its last position, 399.
    EXPECT_EQ(animation->GetCurrentAnimation().position, 219.0f);
    animation->Update(100);
    EXPECT_TRUE(animation->GetCurrentAnimation().ended);
    EXPECT_EQ(animation->GetCurrentAnimation().position, 399.0f);

    animation->PlayAnimation(0, 0);
    animation->SetCurrentLoop(true);
    // 1500 wraps around the 1000 ms clip to 500. This also shows that PlayAnimation goes back to
    // normal speed: the −2 left from the other clip would have covered 3000 and landed on 0.
    animation->Update(1500);
    EXPECT_FALSE(animation->GetCurrentAnimation().ended);
    EXPECT_EQ(animation->GetCurrentAnimation().position, 500.0f);
    animation->SetCurrentLoop(false);
    // With looping off, 500 + 600 passes the length, so the position is held at 999.
    animation->Update(600);
    EXPECT_TRUE(animation->GetCurrentAnimation().ended);
    EXPECT_EQ(animation->GetCurrentAnimation().position, 999.0f);

    IPlayerServices* services = IPlayerServices::Get();
    IPlayerServices::SAnimationState state;
    ASSERT_TRUE(services->GetCurrentAnimation(&object, state));
    EXPECT_TRUE(state.Ended);
    EXPECT_EQ(state.Length, 1000);
    services->PlayAnimation(&object, services->GetAnimationIdFromName(&object, "death"));
    services->SetCurrentAnimationSpeed(&object, 0.5f);
    ASSERT_TRUE(services->GetCurrentAnimation(&object, state));
    EXPECT_EQ(state.Length, 400);
    EXPECT_EQ(state.Speed, 0.5f);
    CGameObject bare(2);
    EXPECT_FALSE(services->HasAnimationComponent(&bare));
    EXPECT_EQ(services->GetAnimationIdFromName(&bare, "death"), -1);
}

} // namespace
