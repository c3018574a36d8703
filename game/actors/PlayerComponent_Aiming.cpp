/*
 * Turns a held fire button into shots and keeps the aim angles, the fighting-enemy set, slow
 * motion and the weapon clips in step with it. UpdateFire decides whether a shot is due; when it
 * has to wait, it leaves autoStandUpTimer or autoFirePending set, and UpdateAutoStandUp or
 * UpdateAutoFireAfterAim calls it again with fireHeld forced on. Reloads and weapon changes start
 * a torso clip, and the clip's animation events then load the rounds or swap the weapon. The flags
 * reloadAnimRunning, weaponSwapPending and shotgunPumpPending carry that progress between calls
 * and hold back shots. The weapon, HUD and bullet-time services are fetched on use and may be
 * null.
 */
#include "game/actors/AnimationClipNames.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/IWeaponServices.h"
#include "engine/core/vitrelMath.h"

#include <cmath>
#include <string>

namespace
{

/// How long a shot, a press of fire or a new attacker keeps the aiming poses up, ms.
constexpr int kAimAfterFireMs = 3000;
/// From the press of fire while crouched to the shot, ms.
constexpr int kStandUpBeforeShotMs = 350;
/// From the shot to crouching again, ms: shotguns, other weapons.
constexpr int kShotgunRecrouchMs = 1100;
constexpr int kRecrouchMs = 600;
/// Holding fire longer than this lets the field of view return, ms.
constexpr int kFovHoldMs = 500;
/// Enemies at this distance or beyond do not count as fighting the player (units, squared).
constexpr float kTargetedByRangeSquared = 3800.0f * 3800.0f;
/// Moods of soldiers who never fight the player: sprinter and cop.
constexpr int kMoodSprinter = 3;
constexpr int kMoodCop = 5;
/// The sniper rifle's weapon type.
constexpr int kWeaponTypeSniper = 5;
/// The handgun's weapon kind: the only one shown while sprinting.
constexpr int kWeaponKindHandgun = 1;
/// A shotgun's shot animation is stretched over its pump as well, ms.
constexpr int kShotgunPumpMs = 1000;
/// Rounds a shotgun loads per "RELOAD_END".
constexpr int kShellsPerReloadEnd = 4;
/// The delayed end of slow motion: ms per unit of the time factor.
constexpr float kSlowMotionOffMsPerFactor = 300.0f;

/// The camera state in which the camera, not the player, owns the view.
constexpr int kCameraStateDetached = 3;

IWeaponServices* weapons()
{
    return IWeaponServices::Get();
}
IHudServices* hud()
{
    return IHudServices::Get();
}

// Without a level the answer is false, so callers fall back to the unzoomed rules.
bool sniperZoomed()
{
    CLevel* level = CLevel::GetLevel();
    return level && level->IsSniperZoomed();
}

/// The entry of `SHOOT_ANIM_NAMES` for weapon animation group `group`; null outside the table.
const char* shootAnimName(int group, int entry)
{
    if (group < 0 || group >= kWeaponAnimGroupCount)
        return nullptr;
    // The table is flat with six entries per group, so group 2, entry 1 is index 13. Only the
    // group is range-checked; callers pass entry 0 for the standing shot, 1 for the crouched shot
    // and 2 for the reload.
    return SHOOT_ANIM_NAMES[6 * group + entry];
}

void setFov(CGameCamera* camera, float fov, float speed)
{
    if (camera)
        camera->SetFovInterpolation(fov, speed);
}

} // namespace

void PlayerComponent::SetAimYawOffset(float offset)
{
    // Subtracts whole turns: 190 gives floor(370 / 360) = 1 and becomes -170, while -180 gives 0
    // and stays. Any finite input is handled in one step, however many turns it holds.
    aimYawOffset = offset - 360.0f * std::floor((offset + 180.0f) / 360.0f);
    // Rounding of values just below 180 can land on 180 itself.
    if (aimYawOffset >= 180.0f)
        aimYawOffset -= 360.0f;
}

void PlayerComponent::RotateAimYawOffset(float d)
{
    SetAimYawOffset(aimYawOffset + d);
}

float PlayerComponent::GetAimYaw() const
{
    // The sum may leave the wrapped range, for example 170 + 60 = 230, which does not matter to
    // the sines and cosines taken from it here. Without an owner the offset alone counts.
    return (m_owner ? m_owner->GetRotation().Z : 0.0f) + aimYawOffset;
}

vitrel::core::vector3d<float> PlayerComponent::GetAimVector() const
{
    const float p = aimPitch * vitrel::core::DEGTORAD;
    const float y = GetAimYaw() * vitrel::core::DEGTORAD;
    // A unit vector: yaw 0 and pitch 0 give (0, 1, 0), and yaw 90 gives (-1, 0, 0). The level part
    // shrinks with cos p as the pitch rises.
    return vitrel::core::vector3d<float>(-std::cos(p) * std::sin(y), std::cos(p) * std::cos(y), std::sin(p));
}

vitrel::core::vector3d<float> PlayerComponent::GetAimVectorFront() const
{
    const float y = GetAimYaw() * vitrel::core::DEGTORAD;
    // Pitch is left out on purpose of length: the vector stays one unit long even when the player
    // looks steeply up or down.
    return vitrel::core::vector3d<float>(-std::sin(y), std::cos(y), 0.0f);
}

vitrel::core::vector3d<float> PlayerComponent::GetAimVectorRight() const
{
    const float y = GetAimYaw() * vitrel::core::DEGTORAD;
    return vitrel::core::vector3d<float>(std::cos(y), std::sin(y), 0.0f);
}

void PlayerComponent::SetTargetedBy(CGameObject* enemy, bool on)
{
    if (!enemy)
        return;
    if (on)
    {
        CLevel* level = CLevel::GetLevel();
        // The main menu takes no new attackers, but removal below still works there.
        if (level && level->IsMainMenu())
            return;
        targetedBy.insert(enemy);
        if (IHudServices* services = hud())
            services->HudAddRadarTarget(enemy);
        // A new attacker only prolongs aiming that is already running, to at least 3000 ms; it
        // does not raise the aiming pose by itself.
        if (IsAiming())
            RequestAiming(kAimAfterFireMs);
        return;
    }
    targetedBy.erase(enemy);
    IHudServices* services = hud();
    if (services && services->HasHud())
        services->HudRemoveRadarTarget(enemy);
}

int PlayerComponent::GetTargetedByCount() const
{
    if (!m_owner)
        return 0;
    const vitrel::core::vector3d<float>& position = m_owner->GetPosition();
    int count = 0;
    for (CGameObject* enemy : targetedBy)
    {
        // Entries are dereferenced here, so the set must hold only living objects;
        // DeletedObjectReceiver exists to drop those a zone unload deletes. An entry without a
        // soldier AI is skipped.
        const auto* soldier = dynamic_cast<const ISoldierAI*>(enemy->m_soldierAIComponent);
        if (!soldier || soldier->GetMood() == kMoodSprinter || soldier->GetMood() == kMoodCop)
            continue;
        const vitrel::core::vector3d<float> offset = enemy->GetPosition() - position;
        // Comparing squares avoids a square root. An enemy at exactly 3800 units is not counted.
        if (offset.X * offset.X + offset.Y * offset.Y + offset.Z * offset.Z < kTargetedByRangeSquared)
            ++count;
    }
    return count;
}

void PlayerComponent::UpdateFire()
{
    IWeaponServices* arsenal = weapons();
    IHudServices* services = hud();
    // A missing HUD counts as a hidden button, so past the guard below services is known to be
    // non-null and the crouch branch uses it unchecked.
    const bool fireHidden = !services || !services->HudIsButtonVisible(HUD_FIRE);
    if ((m_owner && m_owner->IsDead()) || fireBlocked || sprinting || diveRolling ||
        (camera && camera->GetCameraState() == kCameraStateDetached) || fireHidden)
    {
        if (arsenal)
            arsenal->StopShooting(false);
        return;
    }

    const bool bt = IBulletTimeServices::IsActiveNow();
    const bool shotgun = CurrentWeaponShotgun();
    const int weaponType = arsenal ? arsenal->GetCurrentWeaponType() : -1;

    if (!fireHeld)
    {
        if (arsenal && arsenal->IsShooting())
            arsenal->StopShooting(false);
        fireHoldTime = 0;
        // Releasing fire restores the normal field of view except where something else sets it:
        // ToggleSlowMotion narrows it during bullet time, and resetting it here on each frame
        // would undo that.
        if (!sprinting && state != PLAYER_STATE_DIVE && !bt && weaponType != kWeaponTypeSniper)
            setFov(camera, CGameCamera::FOV, 90.0f);
        firePressedNow = false;
        fireReleasedNow = false;
        return;
    }

    // Runs before the tests below, so aiming is requested even on a frame that takes no shot.
    RequestAiming(kAimAfterFireMs);
    if (IsCrouching() && !sniperZoomed())
    {
        // Stand up first; the shot follows once standing (UpdateAutoStandUp).
        services->HudSetCrouching(false, true);
        // UpdateAutoStandUp counts this down and then calls back here. A zoomed sniper skips the
        // wait and fires while crouched.
        autoStandUpTimer = kStandUpBeforeShotMs;
        return;
    }
    if (autoStandUpTimer > 0)
        return;

    // From here on the frame ends by holding: the shot, if any, is taken on the way.
    [&]
    {
        if (!arsenal)
            return;
        if (ShootAnimRunning())
            return;
        // IsChangingWeapons is true during any torso clip, shell loading and pumping included. A
        // shotgun may shoot through such a clip unless a weapon swap is still pending; other
        // weapons wait for its end.
        if (IsChangingWeapons() && !(shotgun && !weaponSwapPending))
            return;
        // The fire rate is an interval, not a frequency: with 400, a shot waits until more than
        // 400 has passed since the last one.
        if (arsenal->GetCurrentWeaponFireRate(bt) >= arsenal->GetTimeSinceLastShot())
            return;

        const int loaded = arsenal->GetLoadedAmmo();
        if (loaded == 0 && firePressedNow)
        {
            // Tied to the press, which is cleared at the end of this method, so holding fire on an
            // empty weapon does not repeat the sound. A change of weapon is requested only when
            // there is no reserve to reload from.
            arsenal->PlayNoAmmoSound();
            if (arsenal->GetNotLoadedAmmo() == 0)
                arsenal->RequestWeaponChangeWhenOutOfAmmo();
        }

        const bool sniperReady = weaponType == kWeaponTypeSniper && sniperZoomed();
        const bool poseReady = !animation || animation->IsReadyToShoot() || sniperReady;
        if (!poseReady)
        {
            // Remembers the shot until the pose is up, so a short tap is not lost while the arms
            // are still rising.
            autoFirePending = true;
            return;
        }
        if (arsenal->IsShootingLocked())
            return;
        if (animation && !animation->IsNotReloading())
            return;
        // A shotgun can interrupt its reload as long as a round is loaded and no pump is pending.
        // Other weapons must finish reloading first.
        if (shotgun)
        {
            if (shotgunPumpPending || loaded == 0)
                return;
            if (!reloadAnimRunning && animation)
                animation->TorsoAnimStop(50);
        }
        else if (reloadAnimRunning)
            return;

        fireRequested = false;
        // Only extends a re-crouch that is already counting, so repeated shots keep the player
        // standing and a player who was standing anyway is never made to crouch.
        if (autoCrouchTimer > 0)
            autoCrouchTimer = shotgun ? kShotgunRecrouchMs : kRecrouchMs;
        arsenal->ShootOnce();
        if (sniperZoomed())
            CCameraShaker::GetInstance()->StartRecoil();
        if (!animation)
            return;
        // Ammunition is read after ShootOnce, so the slow 0.2 clip speed applies when this shot
        // leaves neither loaded nor reserve rounds.
        const float speed = arsenal->GetLoadedAmmo() > 0 || arsenal->GetNotLoadedAmmo() > 0 ? 1.0f : 0.2f;
        const char* base = shootAnimName(arsenal->GetWeaponAnimationGroup(), IsCrouching() ? 1 : 0);
        if (!base)
            return;
        std::string name(base);
        // An akimbo pair's left-hand shot has its own clip.
        if (arsenal->CurrentWeaponIsAkimbo() && !arsenal->CurrentWeaponRightHand())
            name += "_left";
        animation->ShootAnimStart(name.c_str(), false, 1.0f, speed);
        const int rate = arsenal->GetCurrentWeaponFireRate(bt);
        if (rate > 0)
        {
            const int duration = animation->GetShootingAnimDuration() + (shotgun ? kShotgunPumpMs : 0);
            // Fits the clip into the firing interval: a 600 ms shotgun clip plus the 1000 ms pump
            // at a rate of 800 gives scale 2. The test above keeps a rate of 0 out of the
            // division.
            animation->SetShootAnimScale(static_cast<float>(duration) / static_cast<float>(rate));
        }
    }();

    // Reached even when the lambda above gave up early, so the hold time measures the button and
    // not the shots.
    fireHoldTime += LEVEL_GetFrameTime();
    if (fireHoldTime > kFovHoldMs && weaponType != kWeaponTypeSniper)
        setFov(camera, CGameCamera::FOV, 40.0f);
    firePressedNow = false;
    fireReleasedNow = false;
}

void PlayerComponent::UpdateAutoFireAfterAim()
{
    if (!autoFirePending || (animation && !animation->IsReadyToShoot()))
        return;
    // The request is good for one attempt. If another test in UpdateFire refuses the shot, such as
    // the fire rate, it is dropped unless fire is still held.
    autoFirePending = false;
    const bool wasHeld = fireHeld;
    // UpdateFire shoots only while fireHeld is set, so it is forced on for this call and put back
    // afterwards for a button already released.
    fireHeld = true;
    UpdateFire();
    if (!wasHeld)
        fireHeld = false;
}

// Runs the two halves of shooting from a crouch: the wait from standing up to the shot, then the
// wait from the shot to crouching again. With dt 100 the 350 ms wait goes 250, 150, 50, -50, and
// the shot comes in the fourth call.
void PlayerComponent::UpdateAutoStandUp(int dt)
{
    if (autoStandUpTimer > 0)
    {
        autoStandUpTimer -= dt;
        if (autoStandUpTimer <= 0)
        {
            autoStandUpTimer = 0;
            const bool wasHeld = fireHeld;
            fireHeld = true;
            UpdateFire();
            if (!wasHeld)
                fireHeld = false;
            // The re-crouch counts from the shot, so it does not run down in the shot's frame.
            autoCrouchTimer = CurrentWeaponShotgun() ? kShotgunRecrouchMs : kRecrouchMs;
            return;
        }
    }
    if (autoCrouchTimer > 0)
    {
        autoCrouchTimer -= dt;
        if (autoCrouchTimer <= 0)
        {
            autoCrouchTimer = 0;
            if (IHudServices* services = hud())
                services->HudSetCrouching(true, true);
        }
    }
}

void PlayerComponent::UpdateDelayedSMTurnOff(int dt)
{
    // The delay stands still during a dive and goes on afterwards.
    if (slowMotionOffTimer < 1 || state == PLAYER_STATE_DIVE)
        return;
    slowMotionOffTimer -= dt;
    // A delay run down to exactly 0 ends slow motion too; otherwise the end would be lost.
    if (slowMotionOffTimer <= 0)
    {
        slowMotionOffTimer = 0;
        if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
            bulletTime->Deactivate();
        setFov(camera, CGameCamera::FOV, 100.0f);
    }
}

void PlayerComponent::ToggleSlowMotion()
{
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    if (!bulletTime)
        return;
    if (bulletTime->IsActive())
    {
        // The dive ends slow motion at once because UpdateDelayedSMTurnOff does not count in that
        // state. Elsewhere the delay follows the time factor: 0.5 gives 150 ms. Pressing again
        // during the delay restarts it and does not cancel it.
        if (state == PLAYER_STATE_DIVE)
        {
            bulletTime->Deactivate();
            setFov(camera, CGameCamera::FOV, 100.0f);
        }
        else
            slowMotionOffTimer = static_cast<int>(bulletTime->GetTimeFactor() * kSlowMotionOffMsPerFactor);
        return;
    }
    bulletTime->Activate(true);
    setFov(camera, 0.7f * CGameCamera::FOV, 100.0f);
    if (IWeaponServices* arsenal = weapons())
        arsenal->AutoTurnPlayerToEnemy();
}

void PlayerComponent::RequestReloadAnimation(bool on)
{
    // A request made while a reload clip runs is ignored, so the running reload is not queued a
    // second time.
    if (!reloadAnimRunning)
        reloadAnimRequested = on;
}

void PlayerComponent::StartReloadAnim()
{
    // Set even when no clip can be played. For weapons other than shotguns OnReloadEndEvent clears
    // it again, and until then they cannot shoot.
    reloadAnimRunning = true;
    IWeaponServices* arsenal = weapons();
    const char* name = shootAnimName(arsenal ? arsenal->GetWeaponAnimationGroup() : 0, 2);
    if (animation && name)
        animation->TorsoAnimStart(name, false, 1.0f, 300);
    UpdateReloadAnim();
}

void PlayerComponent::UpdateReloadAnim()
{
    if (!animation)
        return;
    IWeaponServices* arsenal = weapons();
    float scale = 1.0f;
    // Makes the clip last as long as the weapon's reload: a 2400 ms clip for a reload time of 1200
    // gets scale 2. Shotguns keep 1, since they load in portions, one per clip event. In a match
    // the local player's own factor is multiplied in.
    if (!CurrentWeaponShotgun() && arsenal && arsenal->GetWeaponReloadTime() > 0)
        scale = animation->GetReloadingAnimDuration() / static_cast<float>(arsenal->GetWeaponReloadTime());
    if (MpManager::InMultiplayerGame())
        if (MpPlayer* local = MpManager::Singleton->GetLocalMpPlayer())
            scale *= local->GetReloadAnimScale();
    animation->SetReloadingAnimScale(scale);
}

void PlayerComponent::StartChangingWeapons()
{
    if (animation)
        animation->TorsoAnimStart("mc_weapon_change", false, 1.0f, 300);
    // The weapon itself changes later, in OnWeaponSwapEvent. The old weapon's pending pump is
    // dropped here so that it cannot block the new weapon's first shot.
    weaponSwapPending = true;
    shotgunPumpPending = false;
    if (IWeaponServices* arsenal = weapons())
        arsenal->StopShooting(false);
    if (MpManager::InMultiplayerGame())
        MpManager::Singleton->MP_AddChangeWeaponMessage(MpManager::Singleton->m_localPlayerIndex);
}

bool PlayerComponent::IsChangingWeapons() const
{
    // Reports any unfinished torso clip, so it is also true during reloads and pumps;
    // weaponSwapPending tells a real swap apart.
    return animation && !animation->TorsoAnimFinished();
}

void PlayerComponent::SwitchToWeapon(int type, bool remember)
{
    IWeaponServices* arsenal = weapons();
    const int current = arsenal ? arsenal->GetCurrentWeaponType() : -1;
    // Zero means there is nothing to restore. This is written before the early return, so a call
    // for the weapon already in hand still replaces what was remembered.
    previousWeaponType = remember ? current : 0;
    if (type == current)
        return;
    if (arsenal)
        arsenal->RequestSwitchWeaponToType(type);
    if (animation)
        animation->SetCurrentWeaponAnimationGroup(type);
}

void PlayerComponent::RestoreOldWeapon()
{
    IWeaponServices* arsenal = weapons();
    const int current = arsenal ? arsenal->GetCurrentWeaponType() : -1;
    // The remembered type is not cleared, so repeated calls do nothing only once that weapon is
    // the current one.
    if (previousWeaponType == 0 || previousWeaponType == current)
        return;
    if (arsenal)
        arsenal->RequestSwitchWeaponToType(previousWeaponType);
    if (animation)
        animation->SetCurrentWeaponAnimationGroup(previousWeaponType);
}

void PlayerComponent::SetWeaponVisible(bool visible)
{
    if (IWeaponServices* arsenal = weapons())
        arsenal->SetWeaponVisible(visible);
}

bool PlayerComponent::ShootAnimRunning() const
{
    return animation && animation->ShootAnimRunning();
}

bool PlayerComponent::CurrentWeaponShotgun()
{
    IWeaponServices* arsenal = weapons();
    return arsenal && arsenal->CurrentWeaponIsShotgun();
}

void PlayerComponent::OnWeaponSwapEvent()
{
    IWeaponServices* arsenal = weapons();
    // An event without a pending swap changes no weapon but still refreshes the visibility below.
    if (weaponSwapPending && arsenal)
    {
        // Must come first: the animation group, the shotgun test and the weapon id sent to the
        // match are all read from the new weapon.
        arsenal->SwitchWeapon();
        if (animation)
            animation->SetCurrentWeaponAnimationGroup(arsenal->GetWeaponAnimationGroup());
        // A shotgun's change ends with its torso clip (frame update), not here.
        weaponSwapPending = CurrentWeaponShotgun();
        if (MpManager::InMultiplayerGame())
            MpManager::Singleton->MP_AddSwapWeaponMessage(MpManager::Singleton->m_localPlayerIndex,
                                                          arsenal->GetCurrentWeaponID());
    }
    if (!arsenal)
        return;
    // A sprinter carries only a one-handed gun in view.
    const bool visible = !sprinting || (arsenal->GetCurrentWeaponKind() == kWeaponKindHandgun &&
                                        !arsenal->CurrentWeaponIsAkimbo());
    SetWeaponVisible(visible);
}

void PlayerComponent::OnShotgunFireEndEvent()
{
    IWeaponServices* arsenal = weapons();
    // After the last loaded round there is nothing to pump, so no pump is left pending and the
    // empty weapon can go on to its reload.
    if (!arsenal || !CurrentWeaponShotgun() || arsenal->GetLoadedAmmo() <= 0)
        return;
    // Holds back the shotgun's next shot in UpdateFire while set.
    shotgunPumpPending = true;
    if (animation)
    {
        // Clamped to the three entries used here: -1 becomes 0 and 5 becomes 2.
        const int direction = moveDirectionIndex < 0 ? 0 : (moveDirectionIndex > 2 ? 2 : moveDirectionIndex);
        animation->TorsoAnimStart(SHOTGUN_RELOAD_ANIM_NAMES[direction], false, 1.0f, 300);
        const int rate = arsenal->GetCurrentWeaponFireRate(IBulletTimeServices::IsActiveNow());
        if (rate > 0)
            animation->SetReloadingAnimScale(
                static_cast<float>(animation->GetShootingAnimDuration() + kShotgunPumpMs) /
                static_cast<float>(rate));
    }
    arsenal->PlayPumpSound();
}

void PlayerComponent::OnReloadEndEvent()
{
    IWeaponServices* arsenal = weapons();
    if (!arsenal)
        return;
    if (!CurrentWeaponShotgun())
    {
        // Other weapons finish their whole reload on a single event, which also frees UpdateFire
        // to shoot again.
        arsenal->ReloadCurrentWeapon(0);
        reloadAnimRunning = false;
        return;
    }
    arsenal->ReloadCurrentWeapon(kShellsPerReloadEnd);
    // Stays set between portions, so the reload counts as running until the clip size is reached;
    // filling 8 rounds from empty takes two events of 4.
    reloadAnimRunning = true;
    if (arsenal->GetLoadedAmmo() == arsenal->GetClipSize() && animation)
    {
        // The loading clip is stopped before the closing clip starts, and the pending pump keeps
        // the shotgun from firing through that closing clip.
        animation->TorsoAnimStop(50);
        animation->TorsoAnimStart("mc_remington_aim_reload_end", false, 1.0f, 100);
        shotgunPumpPending = true;
    }
    else if (arsenal->GetLoadedAmmo() == arsenal->GetClipSize())
        shotgunPumpPending = true;
}
