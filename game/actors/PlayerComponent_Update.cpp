/*
 * Drives the player's frame. Update takes the elapsed milliseconds, settles shake, timers, death
 * and sprinting, reads the input, and only then runs the body of the current state. In the normal
 * state that body is UpdateNormal, which blends the animation layers from the aim pitch, keeps the
 * action music, pays off the pending aim turn, and moves on to velocity, firing and reloading. The
 * last steps of Update publish the outcome to the interaction check, the match player and the
 * follow waypoint, so they have to come after the state body.
 */
#include "game/actors/PlayerComponent.h"

#include "engine/os/Timer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITargetable.h"
#include "game/objects/IWeaponServices.h"
#include "engine/core/wrapDegrees.h"

#include <climits>
#include <cmath>

using vitrel::core::vector3d;

namespace
{

/// How long the action music outlasts the last enemy targeting the player, ms.
constexpr int kActionMusicHold = 5000;
/// The player camera state in which the player has no control.
constexpr int kCameraStateDeath = 3;

// Each pair below is a speed and an amplitude for StartShaking. The sprint shake runs three times
// as fast as the sniper sway (0.0045 against 0.0015) at half its amplitude (0.35 against 0.7).
const vector3d<float> kSniperSwaySpeed(0.0015f, 0.0015f, 0.0015f);
const vector3d<float> kSniperSwayAmplitude(0.7f, 0.7f, 0.7f);
const vector3d<float> kSprintShakeSpeed(0.0045f, 0.0045f, 0.0045f);
const vector3d<float> kSprintShakeAmplitude(0.35f, 0.35f, 0.35f);

// Null outside a match as well as when the match has no local player yet, so one test by the
// caller covers both. A non-null result also proves that MpManager::Singleton is set.
MpPlayer* localMpPlayer()
{
    MpManager* mp = MpManager::Singleton;
    return mp && mp->IsMultiplayerGame() ? mp->GetLocalMpPlayer() : nullptr;
}

} // namespace

// Splits the aim pitch, in degrees, over three pose layers. The weights add up to 1 for every
// pitch, and at most two neighbouring layers are non-zero, so up and down are never mixed
// directly.
void PlayerComponent::AimLayerWeights(float p, float& up, float& straight, float& down)
{
    if (p < -45.0f)
    {
        up = straight = 0.0f;
        down = 1.0f;
        return;
    }
    if (p >= 45.0f)
    {
        up = 1.0f;
        straight = down = 0.0f;
        return;
    }
    // Maps -45..45 to 0..1, with 0.5 as the level aim. A pitch of 22.5 gives t = 0.75, so up = 0.5
    // and straight = 0.5; -22.5 gives t = 0.25, so down = 0.5 and straight = 0.5; 0 gives straight
    // = 1 alone.
    const float t = (p + 45.0f) / 90.0f;
    if (2.0f * t - 1.0f > 0.0f)
    {
        up = 2.0f * t - 1.0f;
        straight = 1.0f - up;
        down = 0.0f;
    }
    else
    {
        down = 1.0f - 2.0f * t;
        straight = 2.0f * t;
        up = 0.0f;
    }
}

// Two paths leave before the end: the frame in which the player dies outside a match, and a normal
// state whose UpdateNormal returns false. Work that must happen in every frame therefore belongs
// ahead of step 7.
void PlayerComponent::Update(int dt)
{
    IWeaponServices* weapons = IWeaponServices::Get();
    IHudServices* hud = IHudServices::Get();
    CLevel* level = CLevel::GetLevel();

    // 1. A loaded weapon ends any reload animation's hold.
    if (weapons && weapons->GetLoadedAmmo() > 0)
        reloadAnimRunning = false;

    // 2. The scoped sway while walking zoomed in, unless a recoil moves the view.
    CCameraShaker* shaker = CCameraShaker::GetInstance();
    // During a recoil the whole block is skipped and sniperSwayActive keeps its value, so a sway
    // that should end then is ended on the first frame after the recoil.
    if (!shaker->RecoilIsActive())
    {
        const bool zoomed = level && level->IsSniperZoomed();
        if (zoomed && ControlMovementActive())
        {
            // The flag makes this a single request per walk; the INT_MAX duration keeps it going
            // until the branch below replaces it.
            if (!sniperSwayActive)
            {
                shaker->StartShaking(INT_MAX, kSniperSwaySpeed, kSniperSwayAmplitude, vector3d<float>(),
                                     vector3d<float>());
                sniperSwayActive = true;
            }
        }
        else if (zoomed || sniperSwayActive)
        {
            // Zoomed and standing still, this repeats each frame. Without zoom it runs once,
            // because the flag is cleared, and after that the shaker is left alone so that the
            // sprint shake from UpdateNormal is not cut off.
            shaker->StartShaking(0, vector3d<float>(), vector3d<float>(), vector3d<float>(),
                                 vector3d<float>());
            sniperSwayActive = false;
        }
    }

    // 3. Footsteps, hurt effects, regeneration.
    if (baseComponent)
        baseComponent->UpdateBase(dt);

    // 4. The firing timers.
    UpdateReloadAnim();
    UpdateAutoFireAfterAim();
    UpdateAutoStandUp(dt);
    UpdateDelayedSMTurnOff(dt);

    // 5. The head follows the aim.
    if (animation)
        animation->RotateHead(vitrel::core::wrapDegreesSigned(aimYawOffset), 0.3f);

    // 6.
    moveDirectionIndex = 1;

    // 7. Death.
    if (MpManager::InMultiplayerGame())
    {
        // In a match the frame carries on after the death update, so the state body and the match
        // data below still run.
        MpPlayer* local = MpManager::Singleton->GetLocalMpPlayer();
        if (local && ((local->m_object && local->m_object->IsDead()) || local->m_awaitingRespawn))
            UpdateMultiplayerDeath();
    }
    else if (m_owner && m_owner->m_healthComponent && m_owner->IsDead() && state != PLAYER_STATE_DEATH)
    {
        // The test on state lets this happen once per death. Later frames pass by it and reach the
        // default branch of the switch, which does nothing for the death state.
        SetWeaponVisible(false);
        SetState(PLAYER_STATE_DEATH);
        return;
    }

    // 8. Automatic sprinting: the stick stops it, letting go starts it.
    if (autoSprint)
    {
        if (sprinting && ControlActive())
            SetSprinting(false, false);
        else if (!sprinting && !ControlActive())
            SetSprinting(true, false);
    }

    // 9.
    UpdateFromInput(dt);

    // 10.
    if (sprinting)
    {
        if (camera)
            camera->SetFovInterpolation(0.7f * CGameCamera::FOV, 80.0f);
        if (hud)
            hud->HudSetCrouching(false, true);
    }

    // 11.
    UpdateTimers(dt);

    // 12. The slow-motion button.
    if (slowMotionTapped)
    {
        // Cleared before the toggle, so one tap switches slow motion once.
        slowMotionTapped = false;
        autoCrouchTimer = 0;
        ToggleSlowMotion();
    }

    // 13-14. The dive.
    UpdateDiveRequest();
    UpdateDiveLayerSpeed();

    // 15. The shotgun's torso animation has ended.
    if (CurrentWeaponShotgun() && animation && animation->TorsoAnimFinished())
    {
        // One finished animation settles one matter, in this order: a weapon swap, then a pump,
        // and only with neither pending the hold of the reload animation.
        if (weaponSwapPending)
            weaponSwapPending = false;
        else if (shotgunPumpPending)
        {
            // An empty shotgun asks for its reload only here, after the pump has played out.
            // Clearing the flag first keeps it to one request per pump.
            shotgunPumpPending = false;
            if (weapons && weapons->GetLoadedAmmo() <= 0)
                weapons->RequestReloadWeapon();
        }
        else
            reloadAnimRunning = false;
    }

    // 16. The body of the current state.
    switch (state)
    {
    case PLAYER_STATE_NORMAL:
        // False also skips steps 17 to 20, so the interaction target, the position history, the
        // waypoint and the action bits keep their last values.
        if (!UpdateNormal(dt))
            return;
        break;
    case PLAYER_STATE_HEAD_BUTT:
        if (animation && animation->CommonAnimFinished())
            SetState(PLAYER_STATE_NORMAL);
        break;
    case PLAYER_STATE_FENCE_JUMP:
        // controlVelocity is in units per millisecond: 0.5 over a 20 ms frame moves 10 units. The
        // position is set outright, without going through MoveTo.
        if (m_owner)
            m_owner->SetPosition(m_owner->GetPosition() + controlVelocity * static_cast<float>(dt));
        if (animation && animation->CommonAnimFinished())
            SetState(PLAYER_STATE_NORMAL);
        break;
    case PLAYER_STATE_MINIGAME:
        UpdateMinigame(dt);
        break;
    case PLAYER_STATE_DIVE:
        UpdateDive(dt);
        break;
    case PLAYER_STATE_AIRBORNE:
        UpdateAirborne(dt);
        break;
    case PLAYER_STATE_COMMON_ANIM:
        if (m_owner)
        {
            // Both branches aim for the same point; commonAnimMoves decides whether the owner is
            // put there directly or MoveTo is asked to take it there.
            const vector3d<float> target = m_owner->GetPosition() + controlVelocity * static_cast<float>(dt);
            if (commonAnimMoves)
                m_owner->SetPosition(target);
            else
                MoveTo(target);
        }
        if (animation && animation->CommonAnimFinished())
            SetState(PLAYER_STATE_NORMAL);
        break;
    case PLAYER_STATE_FORCED_WALK:
        UpdateMoveIntensity(vitrel::core::vector2d<float>(0.0f, 50.0f));
        if (animation)
        {
            // Stop precedes start, as in UpdateNormal; reversed, the stop would follow the layer
            // just started.
            animation->StateAnimStop(300);
            animation->StateAnimStart(17, 1.0f, 300);
        }
        if (m_owner)
            m_owner->SetPosition(m_owner->GetPosition() + controlVelocity * static_cast<float>(dt));
        break;
    case PLAYER_STATE_SPECIAL_JUMP:
        UpdateSpecialJump(dt);
        break;
    default:
        // 6 and 10 have no body; those of the head-butt, the dive and the special jump belong to
        // those moves.
        break;
    }

    // 17. The interaction (and, outside a match, the head-butt) target.
    CheckInteract(state == PLAYER_STATE_NORMAL);

    // 18. The drawn-position history of the local match player.
    if (MpPlayer* local = localMpPlayer(); local && m_owner)
    {
        // Read after the state body has moved the owner, so the match time is stored with this
        // frame's position and not the previous one.
        const vector3d<float>& p = m_owner->GetPosition();
        local->AddRenderedPosition(
            MpPlayer::PlayerPosition{p.X, p.Y, p.Z, MpManager::Singleton->MP_GetMatchTime()});
    }

    // 19. The waypoint soldiers run to follows the player.
    if (followWaypoint && m_owner)
    {
        // A zone that is not a CZone, or no zone at all, reaches SetZone as null.
        followWaypoint->SetZone(dynamic_cast<CZone*>(m_owner->GetZone()));
        followWaypoint->m_position = m_owner->GetPosition();
    }

    // 20. What the local match player does.
    if (MpPlayer* local = localMpPlayer())
    {
        // Rebuilt from zero each frame, so no bit outlives its condition. Walking, crouched and
        // aiming with a loaded weapon gives 1 + 4 + 16 = 21.
        int bits = 0;
        if (ControlMovementActive())
            bits |= 1 << 0;
        if (sprinting)
            bits |= 1 << 1;
        if (IsCrouching())
            bits |= 1 << 2;
        if (state == PLAYER_STATE_DIVE)
            bits |= 1 << 3;
        if (IsAiming())
            bits |= 1 << 4;
        if (ShootAnimRunning())
            bits |= 1 << 5;
        // Having no weapon service counts as an empty weapon.
        if (!weapons || weapons->GetLoadedAmmo() <= 0)
            bits |= 1 << 6;
        local->m_actionBits = bits;
        // Crouching is tested first and wins over the dive; every other posture passes 0.
        if (auto* targetable = m_owner ? dynamic_cast<ITargetable*>(m_owner->m_targetableComponent) : nullptr)
            targetable->ReinitCollisionBodies(IsCrouching() ? 1 : state == PLAYER_STATE_DIVE ? 2 : 0, 361.0f);
    }
}

// Returns false only under the death camera, which tells Update to end its frame there; otherwise
// true.
bool PlayerComponent::UpdateNormal(int dt)
{
    IWeaponServices* weapons = IWeaponServices::Get();
    IHudServices* hud = IHudServices::Get();

    // 1. Without control under the death camera: only the fire state is kept up.
    if (camera && camera->GetCameraState() == kCameraStateDeath)
    {
        UpdateFire();
        return false;
    }

    // 2.
    float up = 0.0f, straight = 0.0f, down = 0.0f;
    // Worked out once and shared by the moving and the standing branch, which both hand them to
    // three consecutive animations in the order up, straight, down.
    AimLayerWeights(aimPitch, up, straight, down);

    // 3.
    const bool slowMotion = IBulletTimeServices::IsActiveNow();
    // The last argument of the layer stops and the aimed starts below: 250 in slow motion until
    // the animation is ready to shoot, otherwise 200.
    const int b = slowMotion && !(animation && animation->IsReadyToShoot()) ? 250 : 200;
    if (slowMotion)
        RequestAiming(3000);

    // 4. The action music follows the enemies that target the player.
    ISoundServices* sound = ISoundServices::Get();
    const int targeted = GetTargetedByCount();
    if (targeted > 0)
    {
        // The count of the previous frame is still held here, so the music is switched on only
        // when the count leaves 0, while the hold is refilled on each targeted frame.
        if (lastTargetedByCount == 0 && sound)
            sound->EnableActionState(true);
        actionMusicTimer = kActionMusicHold;
    }
    else
    {
        if (actionMusicTimer > 0)
        {
            // The test for a positive timer makes the switch-off a single call. With 10 ms left
            // and a 16 ms frame the timer drops to -6, the music is switched off, and the next
            // frame skips this.
            actionMusicTimer -= dt;
            // Reaching 0 exactly ends the hold as well: the music would otherwise stay on.
            if (actionMusicTimer <= 0 && sound)
                sound->EnableActionState(false);
        }
        if (lastTargetedByCount != 0 && IsAiming())
            aimedWhileTargeted = true;
    }
    // Must stay below both branches, since they compare against the previous frame's count.
    lastTargetedByCount = targeted;
    if (aimedWhileTargeted && !IsAiming())
    {
        // Levels the view once, when the aim held as the last enemy let go is finally lowered.
        aimedWhileTargeted = false;
        PitchTo(0.0f, 80);
    }

    // 5. The aim assist's turn, never further than asked.
    if (pendingAimTurn != 0.0f)
    {
        // The full step is turned first and any excess turned back. With 3 pending and a step of 5
        // the yaw goes +5, left becomes -2, and turning by -2 nets 3. The negative branch mirrors
        // this.
        const float step = static_cast<float>(dt) * pendingAimTurnRate;
        float left = pendingAimTurn;
        if (left > 0.0f)
        {
            RotateAimYawOffset(step);
            left -= step;
            if (left < 0.0f)
            {
                RotateAimYawOffset(left);
                left = 0.0f;
            }
        }
        else
        {
            RotateAimYawOffset(-step);
            left += step;
            if (left > 0.0f)
            {
                RotateAimYawOffset(left);
                left = 0.0f;
            }
        }
        pendingAimTurn = left;
    }

    // 6.
    const bool autoRunIdle = autoRun && !ControlActive();
    // An automatic run with the stick untouched counts as moving and gets the full 1.0 in
    // UpdateRunAnim below.
    const bool moving = ControlMovementActive() || sprinting || autoRunIdle;
    const bool crouching = IsCrouching();
    const bool aiming = IsAimingRequested();

    if (moving)
    {
        // 7.
        if (sprinting)
            UpdateSprintAnim(1.0f);
        autoCrouchTimer = 0;
        // True only for a sprint begun from standstill. wasMoving leaves out an automatic run, so
        // a sprint out of one starts the shake too.
        if (!wasMoving && sprinting)
        {
            if (camera)
                camera->SetFovInterpolation(0.7f * CGameCamera::FOV, 80.0f);
            CCameraShaker::GetInstance()->StartShaking(INT_MAX, kSprintShakeSpeed, kSprintShakeAmplitude,
                                                       vector3d<float>(), vector3d<float>());
            if (hud)
                hud->HudSetCrouching(false, true);
        }
        if (animation)
        {
            animation->StateAnimStop(b);
            if (forcedWalk)
                animation->StateAnimStart(17, 1.0f, 300);
            else if (aiming)
            {
                if (sprinting)
                    animation->StateAnimStart(16, 1.0f, 300);
                else
                {
                    // The numbers go in groups of four: 0 standing, 4 moving, 8 crouched, 12
                    // crouched and moving, each followed by its three aimed poses. Moving crouched
                    // at a pitch of 22.5 plays 13 and 14 at 0.5 and 15 at 0.
                    const int first = crouching ? 13 : 5;
                    animation->StateAnimStart(first, up, b);
                    animation->StateAnimStart(first + 1, straight, b);
                    animation->StateAnimStart(first + 2, down, b);
                }
            }
            else
                animation->StateAnimStart(sprinting ? 16 : crouching ? 12 : 4, 1.0f, 300);
        }
        if (!forcedWalk)
            UpdateRunAnim(ControlRunActive() || autoRunIdle ? 1.0f : 0.7f);
    }
    else if (animation)
    {
        // 8.
        animation->StateAnimStop(b);
        if (aiming)
        {
            const int first = crouching ? 9 : 1;
            animation->StateAnimStart(first, up, b);
            animation->StateAnimStart(first + 1, straight, b);
            animation->StateAnimStart(first + 2, down, b);
        }
        else
            animation->StateAnimStart(crouching ? 8 : 0, 1.0f, 300);
    }

    // 9. A sprint starting or ending changes the weapon's hold.
    wasMoving = ControlMovementActive() || sprinting;
    if (IsSprinting() != wasSprinting && weapons && weapons->GetWeaponAnimationGroup() > 1 && animation)
        animation->TorsoAnimStart("mc_weapon_change", false, 1.0f, 300);
    // Updated even if no clip was started, so a change that could not be shown is not made up for
    // later.
    wasSprinting = IsSprinting();

    // 10.
    if (IsAimingRequested() && weapons && weapons->HasCurrentTarget())
        RequestAiming(3000);

    // 11.
    idleTime += dt;
    idleFrames += 1;

    // 12.
    UpdateAutoLeveling(dt);
    UpdateVelocity(dt);
    UpdateFire();

    // 13. A requested reload starts unless another torso animation plays (the shotgun's always).
    if (reloadAnimRequested)
    {
        if (!(animation && animation->TorsoAnimRunning()) || CurrentWeaponShotgun())
        {
            StartReloadAnim();
            // Only a countdown already running is set to 1400; a stopped one stays stopped.
            if (autoCrouchTimer > 0)
                autoCrouchTimer = 1400;
        }
        // The request is used up whether or not the animation could start, and in a match the
        // message goes out in both cases.
        reloadAnimRequested = false;
        MpManager* mp = MpManager::Singleton;
        if (mp && mp->IsMultiplayerGame() && mp->m_localPlayerIndex >= 0)
            mp->MP_AddReloadWeaponMessage(mp->m_localPlayerIndex);
    }

    // 14.
    CheckJumpZones();
    return true;
}

// Pulls the owner along by controlVelocity until a wall is met. The minigame's clock runs on even
// when the pull is blocked or there is no owner.
void PlayerComponent::UpdateMinigame(int dt)
{
    if (m_owner)
    {
        const vector3d<float> delta = controlVelocity * static_cast<float>(dt);
        vector3d<float> target = m_owner->GetPosition() + delta;
        if (!minigameBlocked)
        {
            // A wall right behind the player's head stops the minigame's pull for good.
            vitrel::scene::ISceneNode* head = animation ? animation->headNode : nullptr;
            CLevel* level = CLevel::GetLevel();
            if (head && level)
            {
                // The ray runs from the head, set back by this frame's movement, to 35 units
                // behind it. Without a head node or a level the test is left out and the owner
                // moves freely.
                const vector3d<float> p = head->getAbsolutePosition();
                vector3d<float> hit;
                vitrel::core::triangle3d<float> triangle;
                ECollisionTypes type = ECollisionTypes(0);
                if (level->RayCollision(p - delta, p - m_owner->GetFront() * 35.0f, hit, triangle, type,
                                        false, false))
                {
                    // Taking the movement off again leaves the owner where it stands in this
                    // frame; from the next one on the flag skips the whole block.
                    target -= delta;
                    minigameBlocked = true;
                }
            }
            m_owner->SetPosition(target);
        }
    }
    if (IMinigameServices* minigame = IMinigameServices::Get())
        minigame->UpdateTime(dt);
}
