/*
 * Runs two scripted player moves, the swiped dive and the special jumps. A swipe becomes a world
 * yaw and the dive state; UpdateDive then moves the player, fires and reloads until the dive clip
 * ends, while events from the jump change the clip speed, start the roll and later undo its turn.
 * A special jump picks a table row by specialJumpIndex and steps through phases 0 to 3: set-up,
 * opening clip, free look with shooting, landing. EnterSpecialJump must reset the phase before the
 * first update. Both moves steer blended clips through weight arrays and finish in
 * PLAYER_STATE_NORMAL.
 */
#include "game/actors/PlayerComponent.h"

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CZone.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IWeaponServices.h"
#include "engine/core/wrapDegrees.h"

#include <cmath>
#include <cstring>

namespace
{

using vector2df = vitrel::core::vector2d<float>;
using vector3df = vitrel::core::vector3d<float>;

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
/// The body-animation layers of the dive and of the special jump's free look.
constexpr int kDiveLayer = 18;
constexpr int kFreeLookLayer = 21;
/// The roll's body turn, and the yaw return at the end of a special jump, in ms.
constexpr int kRollTurnMs = 300;
constexpr float kYawReturnMs = 200.0f;
/// Field-of-view return speed when bullet time ends in the dive, degrees per second.
constexpr float kFovReturnSpeed = 300.0f;
/// The cargo-cart row: its cart moves only along x until the end animation, and its first-phase
/// turn also shifts the view to the right.
constexpr int kCargoCartRow = 3;
constexpr float kCargoCartViewShift = -60.0f;

} // namespace

// Columns 0 to 4 are the aiming clips for left, straight, right, up and down, in the same order as
// freeLookIntensities. Column 5 is the opening clip and column 6 the landing clip. A jump lacking
// its own up and down clips repeats the straight one, as the third row does.
const char* const PlayerComponent::SPECIAL_JUMPS_ANIMS[kSpecialJumpRows][7] = {
    {"mc_fall_shoot_left", "mc_fall_shoot_straight", "mc_fall_shoot_right", "mc_fall_shoot_up",
     "mc_fall_shoot_down", "mc_fall_thru_roof_begin", "mc_fall_thru_roof_end"},
    {"jump_from_balcony_fly_aim_left", "jump_from_balcony_fly_aim_straight",
     "jump_from_balcony_fly_aim_right", "jump_from_balcony_fly_aim_up", "jump_from_balcony_fly_aim_down",
     "jump_from_balcony_jump", "jump_from_balcony_fall_150"},
    {"mc_jump_from_balcony_left", "mc_jump_from_balcony_02", "mc_jump_from_balcony_right",
     "mc_jump_from_balcony_02", "mc_jump_from_balcony_02", "mc_jump_from_balcony_01",
     "mc_jump_from_balcony_03"},
    {"mc_on_cargocart_02_aimleft", "mc_on_cargocart_02_aim", "mc_on_cargocart_02_aimright",
     "mc_on_cargocart_02_aimup", "mc_on_cargocart_02_aimdown", "mc_on_cargocart_01", "mc_on_cargocart_03"},
    {"jump_from_balcony_fly_aim_left", "jump_from_balcony_fly_aim_straight",
     "jump_from_balcony_fly_aim_right", "jump_from_balcony_fly_aim_up", "jump_from_balcony_fly_aim_down",
     "jump_from_balcony_jump", "jump_from_balcony_fall"},
    {"mc_fall_thru_roof_mansion_shoot_left", "mc_fall_thru_roof_mansion_shoot_straight",
     "mc_fall_thru_roof_mansion_shoot_right", "mc_fall_thru_roof_mansion_shoot_up",
     "mc_fall_thru_roof_mansion_shoot_down", "mc_fall_thru_roof_mansion_begin",
     "mc_fall_thru_roof_mansion_end"},
};

// Lowest and highest pitch, then lowest and highest yaw, in degrees. They are the angles at which
// an aiming clip reaches full weight: row 0 looks fully left at 45, row 1 only at 110. The two
// limits of a pair must differ, since UpdateFreeLookIntensity divides by their distance.
const float PlayerComponent::SPECIAL_JUMPS_ANGLES[kSpecialJumpRows][4] = {
    {-30.0f, 30.0f, -45.0f, 45.0f}, {-30.0f, 30.0f, -110.0f, 110.0f}, {-30.0f, 30.0f, -70.0f, 70.0f},
    {-30.0f, 30.0f, -80.0f, 80.0f}, {-30.0f, 30.0f, -110.0f, 110.0f}, {-30.0f, 30.0f, -110.0f, 110.0f},
};

const float PlayerComponent::SPECIAL_JUMPS_SLOW_FACTOR[kSpecialJumpRows] = {0.38f, 0.24f, 0.35f,
                                                                            0.30f, 0.38f, 0.38f};

// The first number is a turn in degrees added to the body's yaw, the second is handed to RotateTo
// along with it. A turn of 0 means the jump does not turn the body at all.
const int PlayerComponent::SPECIAL_JUMPS_FIRST_PHASE_ROTATIONS[kSpecialJumpRows][2] = {
    {170, 290}, {0, 0}, {-40, 80}, {90, 200}, {0, 0}, {0, 0},
};

// Spreads a direction over four roll clips so that the weights add up to 1. For (3, -1) the sum is
// 4, which gives right 0.75 and backward 0.25.
void PlayerComponent::UpdateRollIntensity(vitrel::core::vector2d<float> v)
{
    // Left, right, forward, backward.
    for (float& weight : rollIntensities)
        weight = 0.0f;
    // Without a direction all four weights stay 0, and the division by the sum below is avoided.
    if (v.X == 0.0f && v.Y == 0.0f)
        return;
    const float sum = std::fabs(v.X) + std::fabs(v.Y);
    const float x = v.X / sum;
    const float y = v.Y / sum;
    rollIntensities[0] = x < 0.0f ? -x : 0.0f;
    rollIntensities[1] = x >= 0.0f ? x : 0.0f;
    rollIntensities[2] = y >= 0.0f ? y : 0.0f;
    rollIntensities[3] = y < 0.0f ? -y : 0.0f;
}

// Turns the aim into weights for the five aiming clips. Each axis shares a weight of 1 between its
// outer clip and the straight one, so all five add up to 2. With pitch limits of -30 and 30, a
// pitch of 15 gives t = 0.75, so up 0.5 and 0.5 for straight; a yaw at its lowest limit gives
// right 1 and nothing for straight.
void PlayerComponent::UpdateFreeLookIntensity(float p0, float p1, float y0, float y1, float pitch, float yaw)
{
    // Angles beyond the limits are clamped, so t stays between 0 and 1 and no weight turns
    // negative. The lower limit must be below the upper one.
    const float t = (std::fmin(std::fmax(pitch, p0), p1) - p0) / (p1 - p0);
    const float u = (std::fmin(std::fmax(yaw, y0), y1) - y0) / (y1 - y0);
    float up = 0.0f, down = 0.0f, m = 0.0f;
    if (2.0f * t - 1.0f > 0.0f)
    {
        up = 2.0f * t - 1.0f;
        m = 1.0f - up;
    }
    else
    {
        down = 1.0f - 2.0f * t;
        m = 2.0f * t;
    }
    // A positive yaw offset looks left.
    float left = 0.0f, right = 0.0f, n = 0.0f;
    if (2.0f * u - 1.0f > 0.0f)
    {
        left = 2.0f * u - 1.0f;
        n = 1.0f - left;
    }
    else
    {
        right = 1.0f - 2.0f * u;
        n = 2.0f * u;
    }
    freeLookIntensities[0] = left;
    freeLookIntensities[1] = m + n;
    freeLookIntensities[2] = right;
    freeLookIntensities[3] = up;
    freeLookIntensities[4] = down;
}

void PlayerComponent::UpdateDiveRequest()
{
    if (!diveSwiped)
        return;
    // The swipe is used up before the state is checked. One made at a moment when diving is not
    // allowed is thus dropped and cannot start a dive later.
    diveSwiped = false;
    bool allowed = state == PLAYER_STATE_NORMAL;
    if (state == PLAYER_STATE_MINIGAME)
    {
        IMinigameServices* minigame = IMinigameServices::Get();
        const char* kind = minigame ? minigame->GetKindName() : nullptr;
        // Among the minigames only the kind "line" permits a dive; a minigame without a name
        // refuses it.
        allowed = kind && std::strcmp(kind, "line") == 0;
    }
    if (!allowed || !m_owner)
        return;
    // The drag is in screen pixels with y growing downward: up the screen dives along the view.
    const float dx = static_cast<float>(diveSwipeX);
    const float dy = static_cast<float>(diveSwipeY);
    // The view's yaw is the body's yaw plus aimYawOffset, and the swipe angle is added to that. A
    // swipe straight up adds 0, one to the right (100, 0) adds -90 and one to the left adds 90,
    // since positive yaw turns left.
    diveYaw = vitrel::core::wrapDegreesSigned(aimYawOffset + m_owner->GetRotation().Z +
                                              std::atan2(-dx, -dy) * kRadToDeg);
    SetState(PLAYER_STATE_DIVE);
}

void PlayerComponent::UpdateDiveLayerSpeed()
{
    // Bullet time can run out in mid-flight, and the clip would then keep the slowed speed set
    // earlier. The roll is left alone because it plays at its own double speed.
    if (state == PLAYER_STATE_DIVE && !IBulletTimeServices::IsActiveNow() && !diveRolling && animation)
        animation->StateAnimSetSpeed(kDiveLayer, 1.0f);
}

void PlayerComponent::EnterDive()
{
    IHudServices* hud = IHudServices::Get();
    SetSprinting(false, false);
    if (hud)
        hud->HudReleaseSprintButton();
    if (baseComponent)
        baseComponent->PlayJumpStartSound();
    if (animation)
    {
        animation->StateAnimStop(400);
        animation->StateAnimStart(kDiveLayer, 1.0f, 400);
        // Must follow the start of the layer with speed 1.0, which would otherwise replace the
        // slowed speed.
        animation->StateAnimSetSpeed(kDiveLayer, IBulletTimeServices::IsActiveNow() ? 0.5f : 1.0f);
    }
    // These weights come from the move input at take-off. OnJumpRollStartEvent replaces them once
    // the real roll direction is known.
    UpdateRollIntensity(vector2df(moveX, moveY));
    MpManager* mp = MpManager::Singleton;
    if (mp && mp->IsMultiplayerGame())
        mp->MP_AddStartJumpMessage(static_cast<float>(diveSwipeX), static_cast<float>(diveSwipeY),
                                   mp->m_localPlayerIndex);
    if (hud)
    {
        // Visibility is noted before the button is hidden; read afterwards, it would only report
        // the hidden state.
        crouchButtonWasVisible = hud->HudIsButtonVisible(HUD_CROUCH);
        hud->HudSetCrouching(false, true);
        hud->SetButtonVisible(HUD_CROUCH, false);
        sprintButtonWasVisible = hud->HudIsButtonVisible(HUD_SPRINT);
        hud->SetButtonVisible(HUD_SPRINT, false);
    }
    diveRolling = false;
    wasSprinting = false;
    autoCrouchTimer = 0;
}

// The dive lasts as long as its clip. When the clip is finished the rest of the update is skipped,
// so the player neither moves nor fires in that last call.
void PlayerComponent::UpdateDive(int dt)
{
    RequestAiming(3000);
    if (animation && animation->StateAnimFinished())
    {
        diveRolling = false;
        animation->SetJumpShootRollTransitionDuration(50);
        if (IHudServices* hud = IHudServices::Get())
            hud->HudShowCrosshair(true);
        SetState(PLAYER_STATE_NORMAL);
        // OnJumpRollStartEvent normally ends bullet time. This covers a dive that reaches its end
        // with bullet time still active.
        if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
            bulletTime && bulletTime->IsActive())
        {
            bulletTime->Deactivate();
            if (camera)
                camera->SetFovInterpolation(CGameCamera::FOV, kFovReturnSpeed);
        }
        return;
    }
    // controlVelocity is distance per millisecond, so it is scaled directly by dt.
    if (m_owner)
        MoveTo(m_owner->GetPosition() + controlVelocity * static_cast<float>(dt));
    UpdateFire();
    // The roll turns the body; the view keeps its direction in the world.
    if (diveRolling)
        RotateAimYawOffset(-timedYawStep);
    // The request is cleared as soon as the clip starts, so one request gives one reload clip and,
    // in a match, one message.
    if (reloadAnimRequested)
    {
        StartReloadAnim();
        reloadAnimRequested = false;
        MpManager* mp = MpManager::Singleton;
        if (mp && mp->IsMultiplayerGame() && mp->m_localPlayerIndex >= 0)
            mp->MP_AddReloadWeaponMessage(mp->m_localPlayerIndex);
    }
    // Ammunition is refilled when the clip ends, not when it starts. For a shotgun only the flag
    // is cleared and this refill is left out.
    if (reloadAnimRunning && animation && animation->TorsoAnimFinished())
    {
        reloadAnimRunning = false;
        if (!CurrentWeaponShotgun())
            if (IWeaponServices* weapons = IWeaponServices::Get())
                weapons->ReloadCurrentWeapon(0);
    }
}

void PlayerComponent::OnJumpSlowStartEvent()
{
    if (state != PLAYER_STATE_DIVE)
        return;
    SetWeaponVisible(true);
    // Under bullet time the flight slows further here, from the 0.5 set in EnterDive to 0.33.
    if (animation)
        animation->StateAnimSetSpeed(kDiveLayer, IBulletTimeServices::IsActiveNow() ? 0.33f : 1.0f);
}

void PlayerComponent::OnJumpRollStartEvent()
{
    if (state != PLAYER_STATE_DIVE)
        return;
    SetWeaponVisible(true);
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
        bulletTime->Deactivate();
    if (camera)
        camera->SetFovInterpolation(CGameCamera::FOV, kFovReturnSpeed);
    if (animation)
        animation->StateAnimSetSpeed(kDiveLayer, 2.0f);
    // A repeated event must stop here. The body is already turning, so working out the angle again
    // would start from a half-turned yaw.
    if (diveRolling)
        return;
    diveRolling = true;
    if (animation)
        animation->SetJumpShootRollTransitionDuration(kRollTurnMs);
    if (IHudServices* hud = IHudServices::Get())
        hud->HudShowCrosshair(false);
    const float bodyYaw = m_owner ? m_owner->GetRotation().Z : 0.0f;
    // The dive direction as seen from the body: 0 is forward, 90 left, -90 right.
    const float a = vitrel::core::wrapDegreesSigned(diveYaw - bodyYaw);
    // The nearest of forward, left, backward and right; the rest of the angle is turned.
    const int quadrant = static_cast<int>(std::floor((a + 45.0f) / 90.0f));
    // Only the part the four roll clips cannot show is turned, at most 45 degrees. With a = 100,
    // floor(145 / 90) gives quadrant 1, so the player rolls left and the body turns by the
    // remaining 10.
    diveRollAngle = vitrel::core::wrapDegreesSigned(a - 90.0f * static_cast<float>(quadrant));
    timedYawAngle = diveRollAngle;
    timedYawLeft = timedYawDuration = kRollTurnMs;
    // (0, 1) turned counter-clockwise by the quadrant, exactly.
    static const vector2df kQuadrantDirections[4] = {vector2df(0.0f, 1.0f), vector2df(-1.0f, 0.0f),
                                                     vector2df(0.0f, -1.0f), vector2df(1.0f, 0.0f)};
    // The quadrant runs from -2 to 2 and % keeps the sign in C++, so 4 is added before the second
    // %. A quadrant of -1 becomes 3, the direction right.
    UpdateRollIntensity(kQuadrantDirections[((quadrant % 4) + 4) % 4]);
}

void PlayerComponent::OnJumpRollStandUpEvent()
{
    if (state != PLAYER_STATE_DIVE)
        return;
    // Turns the body back by the same angle over the same time. After a roll that turned it by 10
    // degrees it gets -10 and ends with the yaw it had before.
    timedYawAngle = -diveRollAngle;
    timedYawLeft = timedYawDuration = kRollTurnMs;
}

void PlayerComponent::EnterSpecialJump()
{
    // UpdateSpecialJump does its set-up only in phase 0, so a phase left over from an earlier jump
    // would skip it.
    specialJumpPhase = 0;
    // Turning stays locked through the opening clip and is allowed again at the end of phase 1.
    EnablePlayerRotate(false);
    if (IHudServices* hud = IHudServices::Get())
        hud->HudSetCrouching(false, true);
}

// Moves the player, checks for living enemies and then handles one phase. A phase change takes
// effect on the next call, so each phase gets at least one update.
void PlayerComponent::UpdateSpecialJump(int dt)
{
    // The index selects rows in several tables, so it is checked before the first of them is read.
    // A bad one ends the jump instead of leaving the player stuck in its state.
    if (!IsSpecialJumpIndexValid(specialJumpIndex))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "player: special jump %d does not exist, jump ended",
                                  specialJumpIndex);
        SetState(PLAYER_STATE_NORMAL);
        return;
    }
    const int row = specialJumpIndex;
    const char* const* names = SPECIAL_JUMPS_ANIMS[row];
    IHudServices* hud = IHudServices::Get();
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();

    // 1-2. The jump's own motion, without collision.
    if (row == kCargoCartRow && specialJumpPhase <= 2)
        controlVelocity.Y = 0.0f;
    if (m_owner)
        m_owner->SetPosition(m_owner->GetPosition() + controlVelocity * static_cast<float>(dt));

    // 3. With nobody left to shoot the world need not slow down.
    bool allDead = true;
    // One living object with a soldier AI in the player's zone is enough to keep the slow motion.
    // If the player has no CZone, allDead stays true and the clip runs at full speed.
    if (CZone* zone = m_owner ? dynamic_cast<CZone*>(m_owner->GetZone()) : nullptr)
        for (CGameObject* object : zone->GetObjects())
            if (object && object->m_soldierAIComponent && !object->IsDead())
            {
                allDead = false;
                break;
            }
    if (allDead && animation)
        animation->StateAnimSetSpeed(kFreeLookLayer, 1.0f);

    // 4.
    switch (specialJumpPhase)
    {
    case 0:
        // The shadow and the slow-motion button are both hidden in this phase and shown again when
        // phase 3 ends, so a new way out of the jump has to restore them too.
        if (shadowNode)
            shadowNode->setVisible(false);
        specialJumpYawReturning = false;
        if (animation)
        {
            animation->StateAnimStop(200);
            animation->SetFreeLookJumpAnimations(names[0], names[1], names[2], names[3], names[4]);
            animation->CommonAnimStart(names[5], false, 1.0f, 200);
        }
        if (hud)
            hud->SetButtonVisible(HUD_SLOW_MOTION, false);
        if (animation)
            animation->SetCommonAnimMotionParam(7);
        specialJumpPhase = 1;
        break;
    case 1:
        // A missing animation counts as a finished clip here and in the later phases, so the jump
        // still runs through to its end.
        if (!animation || animation->CommonAnimFinished())
        {
            EnablePlayerRotate(true);
            SetSprinting(false, false);
            if (animation)
                animation->StateAnimStart(kFreeLookLayer, 1.0f, 200);
            // Bullet time is switched on only for jumps flagged for slow motion, and phase 2
            // switches it off under the same flag.
            if (specialJumpSlowMotion && bulletTime)
                bulletTime->Activate(false);
            specialJumpPhase = 2;
        }
        break;
    case 2:
    {
        UpdateFire();
        const float* angles = SPECIAL_JUMPS_ANGLES[row];
        UpdateFreeLookIntensity(angles[0], angles[1], angles[2], angles[3], aimPitch, aimYawOffset);
        // Set again on every update because allDead can change: when the last enemy falls, row 1
        // goes from 0.24 to 1.0 and the flight finishes at normal speed.
        if (animation)
            animation->StateAnimSetSpeed(
                kFreeLookLayer, specialJumpSlowMotion && !allDead ? SPECIAL_JUMPS_SLOW_FACTOR[row] : 1.0f);
        if (!animation || animation->StateAnimFinished())
        {
            specialJumpYawReturning = true;
            // Degrees per millisecond, signed towards zero. An offset of 40 gives -0.2, so a 16 ms
            // update takes off 3.2 degrees and the view is centred after 200 ms whatever the
            // starting angle.
            specialJumpYawReturnRate = aimYawOffset / -kYawReturnMs;
            EnablePlayerRotate(true);
            if (animation)
                animation->CommonAnimStart(names[6], false, 1.0f, 200);
            if (specialJumpSlowMotion && bulletTime)
                bulletTime->Deactivate();
            specialJumpPhase = 3;
        }
        break;
    }
    case 3:
        if (specialJumpYawReturning)
        {
            const bool wasLeft = aimYawOffset > 0.0f;
            RotateAimYawOffset(static_cast<float>(dt) * specialJumpYawReturnRate);
            // A change of side means the step went past the centre. From 2 degrees a step of -3.2
            // would leave -1.2, so the offset is set to exactly 0 and the return ends.
            if ((aimYawOffset > 0.0f) != wasLeft)
            {
                specialJumpYawReturning = false;
                aimYawOffset = 0.0f;
            }
        }
        if (!animation || animation->CommonAnimFinished())
        {
            // The landing clip may end before the return does. Whatever offset is left is dropped,
            // so normal play starts with the view in line with the body.
            aimYawOffset = 0.0f;
            specialJumpYawReturning = false;
            EnablePlayerRotate(true);
            if (shadowNode)
                shadowNode->setVisible(true);
            if (hud)
                hud->SetButtonVisible(HUD_SLOW_MOTION, true);
            SetState(PLAYER_STATE_NORMAL);
        }
        break;
    default:
        break;
    }
}

void PlayerComponent::OnSpecialJumpStartCameraRotateEvent()
{
    // The turn belongs to the opening clip, so the event counts only in phase 1. The index is
    // checked here as well because this method reads the table on its own.
    if (state != PLAYER_STATE_SPECIAL_JUMP || specialJumpPhase != 1 ||
        !IsSpecialJumpIndexValid(specialJumpIndex))
        return;
    const int turn = SPECIAL_JUMPS_FIRST_PHASE_ROTATIONS[specialJumpIndex][0];
    if (turn == 0 || !m_owner)
        return;
    // The turn is relative to the current yaw: on the cargo cart, a body at 30 degrees gets 120 as
    // its target.
    RotateTo(static_cast<float>(turn) + m_owner->GetRotation().Z,
             SPECIAL_JUMPS_FIRST_PHASE_ROTATIONS[specialJumpIndex][1]);
    if (specialJumpIndex == kCargoCartRow)
        RotateAimYawOffset(kCargoCartViewShift);
}

void PlayerComponent::OnSpecialJumpHitGroundEvent()
{
    // There is no state check here, so the sound plays whenever the event arrives.
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play("sfx_body_roll_concrete", vector3df(0.0f, 0.0f, 0.0f), 0, false);
}
