// The player's hurt feedback, death, spawning and respawning, cinematics and checkpoint block.

#include "game/actors/PlayerComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/os/Randomizer.h"
#include "engine/os/Timer.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CPlayerObjectiveComponent.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ITargetable.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IWeaponServices.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using vitrel::core::vector3d;
using vitrel::os::Printer;

namespace
{

// SpawnPlayer loads this into spawnProtectionTimer. While the timer is above zero, ReceiveDamage
// stops after the camera shake, so the hurt screen, the hurt clip and the cry are all skipped.
constexpr int kSpawnProtectionMs = 3000;
/// A dead match player waits this long before it is respawned or asks to be.
constexpr int kMatchRespawnDelayMs = 6000;
/// The death time a client stores once it has asked for its respawn: far enough ahead that the
/// request is never repeated.
constexpr int kRespawnRequested = 2147477646;
constexpr int kWeaponTypeSniper = 5;
/// The weapon animation group of carrying the money bag: no weapon is shown with it.
constexpr int kBagAnimationGroup = 7;
/// The level whose minigame lets the player die with the death animation.
constexpr const char* kMinigameDeathLevel = "nc_mission_01.lvc";
/// HUD widgets released before a reload, and their released state.
constexpr int kReleasedButtonState = 0;
// At 9999 degrees per second even a 16 ms frame covers about 160 degrees, so the view angle is
// back to normal at once after a load instead of gliding there.
constexpr float kInstantFovSpeed = 9999.0f;

// Yields the manager only while a multiplayer game runs, so a null result doubles as the test for
// single player.
MpManager* match()
{
    MpManager* mp = MpManager::Singleton;
    return mp && mp->IsMultiplayerGame() ? mp : nullptr;
}

/// Milliseconds of the engine's real-time clock, as the match's death times count them.
int NowMs()
{
    // The clock is narrowed to a signed int, which can come out negative after a very long run.
    // UpdateMultiplayerDeath therefore widens the value again before it subtracts.
    return static_cast<int>(vitrel::os::Timer::getRealTime());
}

void PlaySound(const char* label)
{
    if (ISoundServices* sounds = ISoundServices::Get())
        sounds->Play(label, vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

CZone* zoneOf(const CGameObject* object)
{
    // Null comes back both for a missing object and for one whose zone is not a CZone, so callers
    // have to cope with null even when they pass a valid object.
    return object ? dynamic_cast<CZone*>(object->GetZone()) : nullptr;
}

bool attackerHoldsSniperRifle(const CDamage& damage)
{
    // Damage may arrive without an attacker. That case, and an attacker whose component is not a
    // soldier AI, both count as no sniper rifle.
    const ISoldierAI* soldier = damage.m_attacker
                                    ? dynamic_cast<const ISoldierAI*>(damage.m_attacker->m_soldierAIComponent)
                                    : nullptr;
    return soldier && soldier->GetCurrentWeaponType() == kWeaponTypeSniper;
}

} // namespace

// Death is tested twice on purpose. The first test catches a player who was already dead on entry;
// the later one catches a player who dies inside baseComponent->ReceiveDamage, and only that path
// plays the short death shake.
void PlayerComponent::ReceiveDamage(const CDamage& damage)
{
    CLevel* level = CLevel::GetLevel();
    if (m_owner->IsDead())
    {
        // The health component has just killed the player (or he is hit again while dead).
        if (level)
            level->StopCurrentMessage();
        PlayDeathSound();
        if (camera && attackerHoldsSniperRifle(damage))
            camera->StartDeathCamera(damage.m_attacker);
        SetState(PLAYER_STATE_DEATH);
        return;
    }

    // The shake comes before the protection test, so a protected player still feels the hit.
    // Through the sniper scope the strengths fall to about a quarter and a fifth (0.08 against
    // 0.33, 0.15 against 0.75), because the zoom magnifies every movement of the view.
    if (camera)
    {
        if (level && level->IsSniperZoomed())
            camera->StartShakeEffect(250, 0.08f, 0.15f);
        else
            camera->StartShakeEffect(250, 0.33f, 0.75f);
    }
    if (spawnProtectionTimer > 0 || IsWatchingCinematic())
        return;
    // The hurt screen, only while the player looks through the game camera.
    if (baseComponent && camera && camera->IsActiveCamera())
        baseComponent->ReceiveDamage(damage);

    if (m_owner->IsDead())
    {
        // The remainder is 0 or 1, so one of the camera animations 4 and 5 is picked.
        if (camera)
            camera->PlayCameraAnimation(4 + vitrel::os::Randomizer::rand() % 2, false);
        const vector3d<float> zero(0.0f, 0.0f, 0.0f);
        CCameraShaker::GetInstance()->StartShaking(600, vector3d<float>(0.00225f, 0.00225f, 0.00225f),
                                                   vector3d<float>(1.05f, 1.05f, 1.05f), zero, zero);
        PlayDeathSound();
    }

    // A hurt clip that is still running also blocks the cry, so rapid hits do not restart the clip
    // or stack sounds on each other.
    if (state == PLAYER_STATE_MINIGAME || m_owner->IsDead() || !animation || animation->HurtAnimRunning())
        return;
    // Two hurt clips per weapon animation group; a group outside the table plays none (and reads
    // nothing past it), but the player still cries out.
    const int group = animation->weaponAnimGroup;
    // The table is flat with two entries for each group: group 3 uses entries 6 and 7. The range
    // test has to come first because the group is used directly as an index.
    if (group >= 0 && group < kWeaponAnimGroupCount)
        animation->HurtAnimStart(HURT_ANIM_NAMES[2 * group + random(2)], false, 1.0f, 1.0f);
    else
        Printer::logf(vitrel::ELL_WARNING, "PlayerComponent: no hurt clips for weapon animation group %d",
                      group);
    PlayHurtSound();
}

void PlayerComponent::SendHelpCall()
{
    MpManager* mp = match();
    // Help can be called only in a team game and strictly below half health: with a maximum of
    // 100, a player at 50 sends nothing and one at 49 does.
    if (!mp || !mp->IsTeamGame() || m_owner->GetHealth() >= m_owner->GetMaxHealth() * 0.5f)
        return;
    CLevel* level = CLevel::GetLevel();
    const int group = level ? level->GetVoiceGroup(voiceIndex) : 0;
    ISoundServices* sounds = ISoundServices::Get();
    // Without a sound service the phrase is -1, and the message is still sent with it.
    const int phrase = sounds ? sounds->GetRandomHelpSoundIndex(group) : -1;
    mp->MP_ClientSendHelpTauntMessage(mpPlayerIndex, group, phrase);
}

void PlayerComponent::PlayHurtSound()
{
    char label[32];
    // The draw starts at 0 while the sound labels start at 1, so a draw of 0 plays sfx_mc_hurt_1.
    std::snprintf(label, sizeof(label), "sfx_mc_hurt_%d", getRand(0, 4) + 1);
    PlaySound(label);
}

void PlayerComponent::PlayDeathSound()
{
    char label[32];
    std::snprintf(label, sizeof(label), "sfx_mc_death_%d", getRand(0, 1) + 1);
    PlaySound(label);
}

void PlayerComponent::StartDeath()
{
    // The minigames handle their own failure, except the one of the level that ends in the
    // player's death.
    CLevel* level = CLevel::GetLevel();
    // previousState tells where the player was when he died. Leaving here also keeps the music,
    // bullet time and weapon fire as the minigame had them. Without a level the exception cannot
    // be checked, and a minigame death returns too.
    if (previousState == PLAYER_STATE_MINIGAME && !(level && level->GetFileName() == kMinigameDeathLevel))
        return;
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
        bulletTime->Deactivate();
    if (ISoundServices* sounds = ISoundServices::Get())
        sounds->StopMusic(0.0f);
    if (IWeaponServices* weapons = IWeaponServices::Get())
        weapons->StopShooting(true);
    // Ends a shake that is still running, such as the 600 ms one ReceiveDamage starts on a killing
    // hit, so that it does not disturb the death animation.
    CCameraShaker::GetInstance()->Reset();
    if (animation)
    {
        animation->SetCommonAnimMotionParam(3);
        animation->CommonAnimStart("mc_death_front", false, 1.0f, 300);
    }
}

bool PlayerComponent::DeathFinished() const
{
    // Three things must hold: the death state is current, the death clip is over and the camera
    // has left its state 3. A missing animation or camera counts as finished, so neither can hold
    // up the end of the death.
    if (state != PLAYER_STATE_DEATH)
        return false;
    if (animation && !animation->CommonAnimFinished())
        return false;
    return !camera || camera->GetCameraState() != 3;
}

// Made to be called again and again while the player is dead. The first call enters the death
// state, stamps the time and drops the weapon; later calls wait out the delay and then respawn or
// ask for it. Nothing here checks that the player is dead, so calling it for a living one with
// mpDeathTime at 0 would put him in the death state.
void PlayerComponent::UpdateMultiplayerDeath()
{
    MpManager* mp = MpManager::Singleton;
    if (!mp)
        return;
    CLevel* level = CLevel::GetLevel();
    if (mpDeathTime == 0)
    {
        SetState(PLAYER_STATE_DEATH);
        const int now = NowMs();
        // A clock reading of exactly 0 is stored as 1. Otherwise the next call would see a fresh
        // death and drop the weapon a second time.
        mpDeathTime = now != 0 ? now : 1; // 0 means alive
        // The weapon the player held falls where he died.
        IWeaponServices* weapons = IWeaponServices::Get();
        const int pickup = weapons ? weapons->GetCurrentWeaponPickupTemplateId() : -1;
        if (pickup >= 0)
        {
            CZone* zone = zoneOf(m_owner);
            CZonesManager* zones = level ? level->GetZonesManager() : nullptr;
            // The index stays -1 when the player's zone or the zones manager is missing, and the
            // pickup is announced with that value.
            const int zoneIndex = zone && zones ? zones->FindZoneIndex(zone->GetZoneId()) : -1;
            mp->MP_AddCreateObjectMessage(pickup, 0, zoneIndex,
                                          m_owner->GetPosition() + vector3d<float>(0.0f, 10.0f, 0.0f));
        }
        return;
    }
    // The subtraction is done in 64 bits because a negative clock value minus the large
    // kRespawnRequested mark would overflow an int. With that mark stored and a clock of 100000
    // the difference is far below zero, so the client keeps waiting. At exactly 6000 ms the wait
    // still goes on.
    if (static_cast<std::int64_t>(NowMs()) - mpDeathTime <= kMatchRespawnDelayMs)
        return;
    if (mp->IsServer())
    {
        const MpPlayer* local = mp->GetLocalMpPlayer();
        const int spawnPoint = level ? level->GetRandomSpawnPoint(local ? local->m_team : 0, false) : -1;
        // In a match SpawnPlayer takes its spawn point from mpSpawnPointId, so the new id has to
        // be stored before Respawn begins.
        mpSpawnPointId = spawnPoint;
        Respawn();
        mp->MP_ServerAddRespawnMessage(m_owner, spawnPoint);
        if (camera)
            camera->SwitchToPlayerCamera();
    }
    else
    {
        // A client does not respawn itself here. The mark stored next stops it from sending the
        // request on every call, and Respawn clears it by setting mpDeathTime back to 0.
        mp->MP_ClientAddRequestRespawnMessage();
        mpDeathTime = kRespawnRequested;
    }
}

void PlayerComponent::SpawnPlayer()
{
    CLevel* level = CLevel::GetLevel();
    int id = level ? level->GetPlayerStartSpawnPointId() : -1;
    if (MpManager* mp = match())
    {
        // The match's own spawn point replaces the level's start point, which is the one that
        // SaveGame and SaveLoad set.
        id = mpSpawnPointId;
        if (IWeaponServices* weapons = IWeaponServices::Get())
            weapons->InitMPWeapons(false, true);
        mp->MP_UpdatePlayerActiveSkill();
    }
    // If no point with this id is found, the player stays where he is, without spawn script or
    // protection; only the camera interpolation is reset.
    if (CSpawnPointObject* point = level ? level->FindSpawnPointInRooms(id) : nullptr)
    {
        m_owner->SetPosition(point->GetPosition());
        m_owner->SetRotation(point->GetRotation());
        m_owner->SetZone(point->GetZone());
        // The player's zone and the zones manager's have to change together, or the manager would
        // go on working with the zone he left.
        if (CZonesManager* zones = level->GetZonesManager())
            zones->TeleportInZone(zoneOf(point));
        level->RunSpawnScript(id);
        spawnProtectionTimer = kSpawnProtectionMs;
    }
    if (camera)
        camera->ResetInterpolation();
}

// The component is reset and initialised first, so that the health, target state, zone and pose
// set afterwards are not overwritten by those two calls.
void PlayerComponent::Respawn()
{
    ResetComponent();
    Init();
    MpManager* mp = match();
    if (mp)
    {
        m_owner->Enable(true);
        if (MpPlayer* local = mp->GetLocalMpPlayer())
        {
            local->m_awaitingRespawn = false;
            // Alive again: positions go out again, the target markers show and health regenerates.
            local->m_dead = false;
        }
    }
    m_owner->SetHealth(m_owner->GetMaxHealth());
    if (m_owner->m_targetableComponent)
    {
        m_owner->m_targetableComponent->ReInit();
        // In a match the hit volumes take the standing pose again.
        if (mp)
            if (auto* targetable = dynamic_cast<ITargetable*>(m_owner->m_targetableComponent))
                targetable->ReinitCollisionBodies(0, 361.0f);
    }
    CLevel* level = CLevel::GetLevel();
    if (CZonesManager* zones = level ? level->GetZonesManager() : nullptr)
        zones->SetCurrentZone(zoneOf(m_owner));
    // Arms UpdateMultiplayerDeath again: the next death is recognised by this zero.
    mpDeathTime = 0;
    if (IHudServices* hud = IHudServices::Get())
        hud->HudSetCrouching(false, true);
    if (animation)
    {
        // The idle pose at once.
        animation->StateAnimStop(0);
        animation->StateAnimStart(0, 1.0f, 0);
        animation->Update(0);
    }
}

// With a null point the first enabled spawn point of the player's zone is used. Nothing is saved
// for a dead player, without a level, or when the point is missing or has the id -1.
bool PlayerComponent::SaveGame(CSpawnPointObject* point)
{
    if (m_owner->IsDead())
        return false;
    if (!point)
        if (CZone* zone = zoneOf(m_owner))
            point = zone->FindFirstSpawnPointEnabled();
    CLevel* level = CLevel::GetLevel();
    if (!point || point->GetId() == -1 || !level)
        return false;
    // SaveSave writes the level's start point into the checkpoint block, so it must be set before
    // the checkpoint is saved.
    level->SetPlayerStartSpawnPointId(point->GetId());
    LEVEL_SaveCheckPoint();
    return false;
}

void PlayerComponent::SaveSave(CMemoryStream* stream)
{
    if (!stream)
        return;
    CLevel* level = CLevel::GetLevel();
    // The block is int, bool, bool, int with no tag or length, so SaveLoad has to read the same
    // types in the same order. Any change here needs the same change there.
    stream->WriteInt(level ? level->GetPlayerStartSpawnPointId() : -1);
    stream->WriteBool(autoRun);
    stream->WriteBool(autoSprint);
    stream->WriteInt(objectiveObjectId);
}

void PlayerComponent::SaveLoad(CMemoryStream* stream)
{
    if (!stream)
        return;
    // Everything is read into locals first, and the members are touched only after all four reads
    // succeed. A short block therefore leaves the player as he was, not half restored.
    int spawnPointId = -1;
    bool run = false;
    bool sprint = false;
    int objective = -1;
    if (!stream->Read(spawnPointId) || !stream->Read(run) || !stream->Read(sprint) ||
        !stream->Read(objective))
    {
        Printer::log("PlayerComponent: the checkpoint block is cut off; nothing is restored",
                     vitrel::ELL_ERROR);
        return;
    }
    CLevel* level = CLevel::GetLevel();
    // Has to come before SpawnPlayer, which outside a match looks up the start point stored here.
    if (level)
        level->SetPlayerStartSpawnPointId(spawnPointId);
    autoRun = run;
    autoSprint = sprint;
    objectiveObjectId = objective;
    // An objective id of -1 means there is none. An id that no longer matches an object, or an
    // object without the objective component, is passed over silently.
    if (CGameObject* object = level && objective != -1 ? level->FindObject(objective) : nullptr)
        if (auto* component =
                dynamic_cast<CPlayerObjectiveComponent*>(object->GetComponent(CPlayerObjectiveComponent::Id)))
            component->SetAsCurrentObjective();

    // The player is placed first and then freed from whatever state the load found him in: normal
    // state, visible weapon, cleared controls, standing, not sprinting.
    SpawnPlayer();
    SetState(PLAYER_STATE_NORMAL);
    SetWeaponVisible(true);
    RestoreOldWeapon();
    ResetControls();
    EnablePlayerControl(true);
    if (IHudServices* hud = IHudServices::Get())
        hud->HudSetCrouching(false, true);
    sprinting = false;
    if (camera)
        camera->SetFovInterpolation(CGameCamera::FOV, kInstantFovSpeed);
    CCameraShaker::GetInstance()->Reset();
}

void PlayerComponent::StartCinematic(const vector3d<float>& lookAt, float time)
{
    // A second start during a running cinematic is ignored, so the first target point and duration
    // stay in force until EndCinematic clears the flag.
    if (watchingCinematic)
        return;
    if (IHudServices* hud = IHudServices::Get())
        hud->HudSetCrouching(false, true);
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get(); bulletTime && bulletTime->IsActive())
        bulletTime->Deactivate();
    watchingCinematic = true;
    SetState(PLAYER_STATE_CINEMATIC);
    EnablePlayerControl(false);
    ResetControls();
    // The view turns from where the player faces to the point over the cinematic's time.
    if (camera)
        camera->SetDirectionToReach(m_owner->GetFront(), lookAt, time, false);
}

void PlayerComponent::EndCinematic()
{
    watchingCinematic = false;
    SetState(PLAYER_STATE_NORMAL);
    // A player carrying the money bag comes out of the cinematic with his weapon still hidden.
    if (!animation || animation->weaponAnimGroup != kBagAnimationGroup)
        SetWeaponVisible(true);
    RestoreOldWeapon();
    ResetControls();
    EnablePlayerControl(true);
    // The view may have been turned away from the body, so the offset is dropped and the player
    // looks where he faces again.
    aimYawOffset = 0.0f;
}

void PlayerComponent::BeforeReload()
{
    // These three steps run even without a HUD. The count is zeroed along with the list so that
    // the two agree after the reload.
    CheckInteract(false);
    targetedBy.clear();
    lastTargetedByCount = 0;
    IHudServices* hud = IHudServices::Get();
    if (!hud || !hud->HasHud())
        return;
    hud->HudClearRadarTargets();
    hud->HudSetButtonState(HUD_FIRE, kReleasedButtonState);
    hud->HudSetButtonState(HUD_SPRINT, kReleasedButtonState);
}
