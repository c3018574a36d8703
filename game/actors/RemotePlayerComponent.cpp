/*
 * Drives the avatar of another match participant from that participant's replicated state. Update
 * reads the status word into flags, takes the next render position, moves the owner there and
 * chooses body, torso and shooting animations. Shots, reloads, swaps and deaths arrive as separate
 * calls, while animation events come back through OnEvent to time footsteps, rolls and shotgun
 * pumping. The reloading and pumpInProgress flags link these paths: they hold back new shooting
 * animations until the torso animation finishes. Init must run before animation or weapon work,
 * since it finds the animation component and hand nodes and makes the first weapon.
 */
#include "game/actors/RemotePlayerComponent.h"

#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerSounds.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CComponentRemotePlayerComponent.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITargetable.h"
#include "game/objects/IWieldedWeapon.h"
#include "game/objects/OwnedComponentRecord.h"
#include "engine/core/vitrelMath.h"
#include "engine/core/wrapDegrees.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using vitrel::core::vector2d;
using vitrel::core::vector3df;

// Die indexes this table with the variant it is given, so the order of the names is part of what a
// variant means. The number of names must match kDeathAnimCount, as a shorter list would leave
// null entries at the end.
const char* const MP_DEATH_ANIMS[RemotePlayerComponent::kDeathAnimCount] = {
    "mc_death_front",
    "mc_pistol_zw_hit_chest_die",
    "mc_ak47_instant_death2",
    "mc_pistol_zw_hit_chest_spin_l_die",
    "mc_m16_stand_multihit_die",
    "mc_m16_stand_multihit_die1",
    "mc_pistol_death1",
    "mc_pistol_death2",
    "mc_pistol_death3",
    "mc_pistol_death4",
    "mc_pistol_death5",
    "mc_pistol_zw_hit_head_die_02",
    "mc_pistol_instant_death2",
};

namespace
{

constexpr int kWeaponComponentType = 30;
constexpr int kEventAnimation = 5;
constexpr int kEventHurt = 7;
constexpr int kEventDeath = 10;
constexpr int kWeaponTypeSniper = 5;

// Bits of the participant's status word, which Update unpacks into the flags. A word of 37 is 32 +
// 4 + 1: shooting, crouching and moving.
constexpr int kStatusMoving = 1 << 0;
constexpr int kStatusSprinting = 1 << 1;
constexpr int kStatusCrouching = 1 << 2;
constexpr int kStatusDiving = 1 << 3;
constexpr int kStatusAiming = 1 << 4;
constexpr int kStatusShooting = 1 << 5;
constexpr int kStatusNoAmmo = 1 << 6;

bool finite(const vector3df& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

int nowMs()
{
    return static_cast<int>(vitrel::os::Timer::getRealTime());
}

// Null outside a multiplayer game even when the manager exists, so callers then skip the match's
// animation factors. Participant does not make this check.
MpManager* match()
{
    MpManager* mp = MpManager::Singleton;
    return mp && mp->IsMultiplayerGame() ? mp : nullptr;
}

IHealthListeners* healthOf(CGameObject* owner)
{
    return owner ? dynamic_cast<IHealthListeners*>(owner->m_healthComponent) : nullptr;
}

ITargetable* targetableOf(CGameObject* owner)
{
    return owner ? dynamic_cast<ITargetable*>(owner->m_targetableComponent) : nullptr;
}

} // namespace

// The health component must already be on the owner here, otherwise the hurt subscription is
// skipped. ResetComponent is virtual, but during construction it resolves to this class's version;
// no weapon exists yet, so the silencing in ReInit does nothing.
RemotePlayerComponent::RemotePlayerComponent(CGameObject* owner) : IComponent(owner)
{
    if (m_owner)
    {
        m_owner->GetListeners().AddComponent(this);
        if (IHealthListeners* health = healthOf(m_owner))
            health->GetHurtListeners().AddComponent(this);
    }
    ResetComponent();
}

RemotePlayerComponent::~RemotePlayerComponent()
{
    DropWeapon();
    // The record is deleted only when Load made a private one; a template's record belongs to the
    // template.
    if (m_ownsTemplate)
        delete remoteTemplate;
}

void RemotePlayerComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, m_template, remoteTemplate, m_ownsTemplate))
        vitrel::os::Printer::log("remote player: its record is cut; the one held is kept",
                                 vitrel::ELL_WARNING);
}

// Looks the player up by index on each call instead of keeping a pointer, so a shrinking list
// gives null and not a stale player. With four players, indices 0 to 3 pass the range test.
MpPlayer* RemotePlayerComponent::Participant() const
{
    MpManager* mp = MpManager::Singleton;
    if (!mp || playerIndex < 0 || playerIndex >= static_cast<int>(mp->m_players.size()))
        return nullptr;
    return mp->m_players[static_cast<size_t>(playerIndex)];
}

// An avatar without a participant counts as alive.
bool RemotePlayerComponent::IsDeadAvatar() const
{
    const MpPlayer* player = Participant();
    return player && player->m_dead;
}

void RemotePlayerComponent::HoldAndSilence()
{
    if (!weapon)
        return;
    weapon->SetHolder(m_owner);
    weapon->StopHolderShootSound(true);
}

// Clears the motion and action state but keeps the weapon, the smoothers and the last target. With
// lastStatus at 0, a non-zero status word counts as a change in the next Update and sets the flags
// again.
void RemotePlayerComponent::ReInit()
{
    lastStatus = 0;
    moveDirectionIndex = 0;
    for (float& w : moveIntensities)
        w = 0.0f;
    for (float& w : rollIntensities)
        w = 0.0f;
    diveYaw = 0.0f;
    aiming = diving = crouching = moving = sprinting = shooting = false;
    reloading = false;
    pumpInProgress = false;
    HoldAndSilence();
}

// Also runs on each respawn, where a weapon already held is kept. The hand nodes must be found
// before AttachWeaponNode, which skips a hand whose node is null.
void RemotePlayerComponent::Init()
{
    SpawnPlayer();
    if (m_owner)
    {
        animation =
            dynamic_cast<PlayerAnimationComponent*>(m_owner->GetComponent(PlayerAnimationComponent::kType));
        if (!animation)
            vitrel::os::Printer::log("remote player: the avatar has no body animation", vitrel::ELL_WARNING);
    }
    if (animation)
    {
        animation->GetEventListeners().AddComponent(this);
        float* m = moveIntensities;
        // The addresses of the weight arrays are handed over here and nowhere else;
        // UpdateMoveIntensity and UpdateRollIntensity later write the arrays in place. The order
        // of the six and four entries must therefore match what those methods write.
        animation->SetMoveIntensities(&m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
        float* r = rollIntensities;
        animation->SetRollIntensities(&r[0], &r[1], &r[2], &r[3]);
        animation->SetupCustomEvents();
    }
    if (vitrel::scene::ISceneNode* scene = m_owner ? m_owner->GetSceneNode() : nullptr)
    {
        rightHandNode = scene->getSceneNodeFromUID("Bip01_Prop1-node");
        leftHandNode = scene->getSceneNodeFromUID("Bip01_Prop2-node");
    }
    if (!weaponObject)
    {
        IWieldedWeapon* made = nullptr;
        // Shown before its weapon initialises, which hides it again: the avatar carries its
        // first weapon hidden until a swap or the end of a sprint shows it.
        if (CGameObject* object = MakeWeapon(kStartWeaponId, made, true))
        {
            weaponObject = object;
            weapon = made;
            AttachWeaponNode();
        }
    }
    talkCountdown = random(20000, 30000);
}

void RemotePlayerComponent::SpawnPlayer()
{
    if (weapon)
        weapon->StopHolderShootSound(true);
    CLevel* level = CLevel::GetLevel();
    CSpawnPointObject* point = level && m_owner ? level->FindSpawnPointInRooms(spawnPointId) : nullptr;
    // A point is only looked up with both a level and an owner, so past this test neither needs
    // checking again. Without a point the avatar stays where it is.
    if (!point)
        return;
    m_owner->SetPosition(point->GetPosition());
    m_owner->SetRotation(point->GetRotation());
    m_owner->SetZone(point->GetZone());
    if (CZonesManager* zones = level->GetZonesManager())
        zones->TeleportInZone(dynamic_cast<CZone*>(point->GetZone()));
}

// The caller owns the returned object and hands it to weaponObject, which DropWeapon deletes. The
// weapon in made is a component of that object and lives no longer than it does.
CGameObject* RemotePlayerComponent::MakeWeapon(int templateId, IWieldedWeapon*& made, bool showFirst)
{
    made = nullptr;
    CLevel* level = CLevel::GetLevel();
    CGameObjectManager* library = level ? level->GetGameObjectManager() : nullptr;
    CGameObject* object = library ? library->CreateObjectFromLibrary(templateId, nullptr, nullptr) : nullptr;
    IComponent* component = object ? object->GetComponent(kWeaponComponentType) : nullptr;
    made = dynamic_cast<IWieldedWeapon*>(component);
    if (!made)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "remote player %d: template %d makes no weapon",
                                  playerIndex, templateId);
        // Covers an object that was created but carries no usable weapon; deleting null is
        // harmless when nothing was created.
        delete object;
        return nullptr;
    }
    if (showFirst)
        object->SetVisible(true);
    component->Init();
    made->SetHolder(m_owner);
    made->StopHolderShootSound(true);
    return object;
}

// The weapon is silenced while its object still exists. Both pointers are cleared together, since
// weapon points into the deleted object.
void RemotePlayerComponent::DropWeapon()
{
    if (!weaponObject)
        return;
    if (weapon)
        weapon->StopHolderShootSound(true);
    weaponObject->SetVisible(false);
    delete weaponObject;
    weaponObject = nullptr;
    weapon = nullptr;
}

void RemotePlayerComponent::AttachWeaponNode()
{
    if (!weapon)
        return;
    if (rightHandNode)
        if (vitrel::scene::ISceneNode* node = weapon->GetHandNode(0))
            rightHandNode->addChild(node);
    // Only an akimbo weapon has its second node put in the left hand; others hang from the right
    // hand alone.
    if (leftHandNode && weapon->IsAkimboWeapon())
        if (vitrel::scene::ISceneNode* node = weapon->GetHandNode(1))
            leftHandNode->addChild(node);
}

int RemotePlayerComponent::GetCurrentWeaponId() const
{
    return weaponObject && weapon ? weaponObject->GetTemplateId() : 0;
}

void RemotePlayerComponent::SwapWeapon(int templateId)
{
    // A peer may name any id: the new weapon is made first, and the one held stays when the id
    // makes none.
    IWieldedWeapon* made = nullptr;
    CGameObject* object = MakeWeapon(templateId, made, false);
    if (!object)
        return;
    // Old and new weapon exist side by side up to here, so a failed creation leaves the avatar
    // armed. The new one must be stored before AttachWeaponNode, which reads the weapon field.
    DropWeapon();
    weaponObject = object;
    weapon = made;
    AttachWeaponNode();
    weaponObject->SetVisible(true);
    if (weapon->GetWeaponKind() == kWeaponTypeSniper)
        weaponObject->SetRotation(vector3df(0.0f, 0.0f, 0.0f));
    // The animation group follows the weapon; without this the body would keep the poses of the
    // old one.
    if (animation)
        animation->SetCurrentWeaponAnimationGroup(weapon->GetWeaponAnimationGroup());
}

// Plays the change gesture and silences the weapon still held. The exchange itself is done by
// SwapWeapon.
void RemotePlayerComponent::ChangeWeapon()
{
    if (animation)
        animation->TorsoAnimStart("mc_weapon_change", false, 1.0f, 300);
    HoldAndSilence();
}

// The speed that makes the reload animation last as long as the weapon's reload: a 3000 ms
// animation for a 2000 ms reload plays at 1.5. A missing weapon or a reload time of 0 gives 1,
// which also avoids a division by zero.
float RemotePlayerComponent::ReloadScale() const
{
    const int reloadTime = weapon ? weapon->GetWeaponReloadTime(IBulletTimeServices::IsActiveNow()) : 0;
    const float duration = animation ? animation->GetReloadingAnimDuration() : 0.0f;
    return reloadTime > 0 ? duration / static_cast<float>(reloadTime) : 1.0f;
}

// Works like ReloadScale, for shots: 500 ms of animation at a fire interval of 250 ms gives 2. The
// integers are cast before dividing, so fractions survive.
float RemotePlayerComponent::FireRateScale(int shootDurationMs) const
{
    const int rate = weapon ? weapon->GetWeaponFireRate(IBulletTimeServices::IsActiveNow()) : 0;
    return rate > 0 ? static_cast<float>(shootDurationMs) / static_cast<float>(rate) : 1.0f;
}

void RemotePlayerComponent::ReloadWeapon()
{
    reloading = true;
    const int group = weapon ? weapon->GetWeaponAnimationGroup() : 0;
    if (animation && group >= 0 && group < kWeaponAnimGroupCount)
    {
        // Each weapon group has six names in a row: offset 0 is the standing shot, 1 the crouched
        // shot and 2 the reload. For group 3 the reload is at index 20.
        animation->TorsoAnimStart(SHOOT_ANIM_NAMES[6 * group + 2], false, 1.0f, 300);
        animation->SetReloadingAnimScale(ReloadScale());
    }
    if (weapon)
        weapon->PlayHolderReloadSound();
    HoldAndSilence();
}

void RemotePlayerComponent::Shoot()
{
    if (IsDeadAvatar() || !weapon)
        return;
    weapon->SetHolder(m_owner);
    // The hand flips before the shot plays. Update reads the same hand state when it chooses
    // between the normal and the "_left" shooting animation.
    weapon->FlipNextHand();
    weapon->PlayHolderShot();
}

// Turns the drag into a world yaw and fixes it for the dive, so later turns of the body do not
// bend the dive's direction. At yaw 0 a drag of (1, 0) gives -90 degrees, which becomes the roll
// vector (1, 0), a full roll to the right. The diving flag stays until a changed status word lacks
// its bit, or ReInit clears it.
void RemotePlayerComponent::StartJumpShoot(vector2d<float>& drag)
{
    if (!std::isfinite(drag.X) || !std::isfinite(drag.Y))
    {
        vitrel::os::Printer::log("remote player: a dive with a drag that is not finite is dropped",
                                 vitrel::ELL_WARNING);
        return;
    }
    diving = true;
    if (animation)
    {
        // The running states are stopped before the dive state starts, so that the stop is not
        // applied to the dive itself.
        animation->StateAnimStop(400);
        animation->StateAnimStart(18, 1.0f, 400);
    }
    const float yaw = m_owner ? m_owner->GetRotation().Z : 0.0f;
    diveYaw = vitrel::core::wrapDegreesSigned(yaw + std::atan2(-drag.X, -drag.Y) / vitrel::core::DEGTORAD);
    const float d = diveYaw * vitrel::core::DEGTORAD;
    UpdateRollIntensity(vector2d<float>(-std::sin(d), std::cos(d)));
    PlayJumpStartSound();
}

// The order matters: the death mark goes first, then health and collision bodies are restored, and
// Init moves the owner to its spawn point. Only then is the last known position read, so it is the
// new place. Clearing both position lists keeps the avatar from being drawn between the place of
// death and the spawn point.
void RemotePlayerComponent::Respawn()
{
    MpPlayer* player = Participant();
    if (player)
        player->m_dead = false;
    if (IHealthListeners* health = healthOf(m_owner))
        health->SetHealth(health->GetMaxHealth());
    if (ITargetable* targetable = targetableOf(m_owner))
    {
        m_owner->m_targetableComponent->ReInit();
        targetable->ReinitCollisionBodies(0, 361.0f);
    }
    ResetComponent();
    Init();
    if (player)
    {
        player->m_receivedPositions.clear();
        player->m_renderedPositions.clear();
        if (m_owner)
            player->m_lastKnownPosition = m_owner->GetPosition();
    }
}

// Plays the death but does not mark the participant dead; that flag is read elsewhere in this
// class from the participant.
void RemotePlayerComponent::Die(int variant)
{
    if (variant < 0 || variant >= kDeathAnimCount)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "remote player %d: death variant %d unknown; variant 0 plays", playerIndex,
                                  variant);
        variant = 0;
    }
    if (animation)
    {
        animation->StateAnimStop(128);
        animation->CommonAnimStart(MP_DEATH_ANIMS[variant], false, 1.0f, 300);
    }
    HoldAndSilence();
    PlaySound(getRand(0, 1) == 0 ? "sfx_mc_death_1_mp" : "sfx_mc_death_2_mp");
}

// Shows a hit without changing health. A hurt animation still running is not restarted, but the
// sound plays for each hit on a living avatar.
void RemotePlayerComponent::ReceiveDamage(const CDamage&)
{
    if (IsDeadAvatar())
        return;
    if (animation && !animation->HurtAnimRunning())
    {
        const int group = weapon ? weapon->GetWeaponAnimationGroup() : 0;
        // Two names per weapon group: those of group 3 start at index 6.
        if (group >= 0 && group < kWeaponAnimGroupCount)
            animation->HurtAnimStart(HURT_ANIM_NAMES[2 * group + random(2)], false, 1.0f, 1.0f);
    }
    char label[64];
    std::snprintf(label, sizeof(label), "sfx_mc_hurt_%d_mp", getRand(0, 4) + 1);
    PlaySound(label);
}

void RemotePlayerComponent::OnEvent(int kind, const void* data)
{
    // Stands in when an event carries no damage data; being static, it stays valid for as long as
    // the reference is used.
    static const CDamage kNoDamage{};
    const CDamage& damage = data ? *static_cast<const CDamage*>(data) : kNoDamage;
    if (kind == kEventHurt)
    {
        ReceiveDamage(damage);
        return;
    }
    if (kind == kEventDeath)
    {
        // Silences the weapon first, because ReceiveDamage returns at once when the participant is
        // already marked dead.
        HoldAndSilence();
        ReceiveDamage(damage);
        return;
    }
    if (kind != kEventAnimation || !data)
        return;
    // For animation events the data points to a pointer to the name, hence the double indirection.
    const char* name = *static_cast<const char* const*>(data);
    if (!name)
        return;
    if (std::strcmp(name, "SPECIAL_JUMP_HIT_GROUND") == 0)
        PlaySound("sfx_body_roll_concrete_mp");
    else if (std::strcmp(name, "MC_BODY_ROLL") == 0)
        PlayBodyRollSound();
    else if (std::strcmp(name, "SHOTGUN_FIRE_END") == 0)
    {
        // No pump without ammunition, and none over a torso animation that is already running,
        // such as a reload.
        if (noAmmo || !weapon || (animation && animation->TorsoAnimRunning()))
            return;
        // Holds back the next shooting animation in Update until the pump's torso animation has
        // finished; a Benelli needs no such wait.
        pumpInProgress = !weapon->IsBenelliWeapon();
        if (animation)
        {
            const int index = moveDirectionIndex >= 0 && moveDirectionIndex < 3 ? moveDirectionIndex : 1;
            animation->TorsoAnimStart(SHOTGUN_RELOAD_ANIM_NAMES[index], false, 1.0f, 300);
            animation->SetReloadingAnimScale(FireRateScale(animation->GetShootingAnimDuration() + 1000));
        }
        weapon->PlayHolderPumpSound();
    }
    else if (std::strcmp(name, "RELOAD_END") == 0)
    {
        // Ends the reload of a pump shotgun with a closing torso animation. The old torso
        // animation is stopped first to make room for it.
        if (reloading && weapon && weapon->IsShotgunWeapon() && !weapon->IsBenelliWeapon() && !noAmmo &&
            animation)
        {
            animation->TorsoAnimStop(30);
            animation->TorsoAnimStart("mc_remington_aim_reload_end", false, 1.0f, 100);
        }
    }
    else if (std::strcmp(name, "MC_SND_STEP") == 0)
        PlayFootstepSound();
}

// Cuts a long name where FormatSoundName refuses it. A 60-character name still fits with its
// suffix and terminator; a 61-character one already loses the last letter of "_mp".
void RemotePlayerComponent::FormatRemoteSoundName(char (&out)[64], const char* name)
{
    std::snprintf(out, sizeof(out), "%s_mp", name ? name : "");
}

void RemotePlayerComponent::PlaySound(const char* label)
{
    if (ISoundServices* sounds = ISoundServices::Get())
        sounds->Play(label, m_owner ? m_owner->GetPosition() : vector3df(), 0, false);
}

// The avatar's surface sounds: the local player's names with "_mp", its probes reaching 40 units
// down for steps and 50 for rolls.
void RemotePlayerComponent::PlayFootstepSound()
{
    ISoundServices* sounds = ISoundServices::Get();
    if (!sounds || !m_owner)
        return;
    // The probe also stores the surface in the owner, where PlayJumpStartSound finds it.
    const int surface = TestGroundSurface(m_owner, 40.0f);
    char name[64];
    if (FormatSoundName(name, "%s_mp", GetFootstepSoundEvent(surface, sprinting)))
        sounds->PlayEvent(name, m_owner->GetPosition(), 0);
}

// Unlike footsteps there is no fallback to concrete: a surface without a row, such as 11, makes no
// sound.
void RemotePlayerComponent::PlayBodyRollSound()
{
    if (!m_owner)
        return;
    const int surface = TestGroundSurface(m_owner, 50.0f);
    char name[64];
    for (const SMaterialSoundEvents& row : MATERIAL_JUMP_EVENTS)
        if (row.surface == surface && FormatSoundName(name, "%s_mp", row.second))
            PlaySound(name);
}

void RemotePlayerComponent::PlayJumpStartSound()
{
    if (!m_owner)
        return;
    // Uses the surface stored by the last probe and runs no new trace, so the sound matches the
    // ground last stepped or rolled on.
    const int surface = m_owner->GetGroundSurface();
    char name[64];
    for (const SMaterialSoundEvents& row : MATERIAL_JUMP_EVENTS)
        if (row.surface == surface && FormatSoundName(name, "%s_mp", row.first))
            PlaySound(name);
}

// Blends two neighbouring poses whose weights add up to 1. Pitch 22.5 gives t = 0.75 and v = 0.5,
// so up and mid are 0.5 each; pitch 0 is all mid, and -45 or lower is all down.
void RemotePlayerComponent::AimWeights(float pitch, float& up, float& mid, float& down)
{
    const float p = pitch < -45.0f ? -45.0f : (pitch > 45.0f ? 45.0f : pitch);
    const float t = (p + 45.0f) / 90.0f;
    const float v = 2.0f * t - 1.0f;
    if (v > 0.0f)
    {
        up = v;
        mid = 1.0f - v;
        down = 0.0f;
    }
    else
    {
        up = 0.0f;
        down = 1.0f - 2.0f * t;
        mid = 1.0f - down;
    }
}

void RemotePlayerComponent::UpdateMoveIntensity(const vector2d<float>& in)
{
    for (float& w : moveIntensities)
        w = 0.0f;
    moveDirectionIndex = 1;
    // Dividing by the sum of the absolute values, not the length, makes the weights add up to 1.
    // Input (-1, 3) has the sum 4 and gives forward 0.75 and left-forward 0.25. A zero input
    // returns early with all weights at 0.
    const float sum = std::fabs(in.X) + std::fabs(in.Y);
    if (sum == 0.0f)
        return;
    const float x = in.X / sum;
    const float y = in.Y / sum;
    if (y >= 0.0f)
    {
        moveIntensities[4] = y;
        if (x < 0.0f)
            moveIntensities[0] = -x;
        else
            moveIntensities[1] = x;
    }
    else
    {
        moveIntensities[5] = -y;
        if (x < 0.0f)
            moveIntensities[2] = -x;
        else
            moveIntensities[3] = x;
    }
}

void RemotePlayerComponent::UpdateRollIntensity(const vector2d<float>& in)
{
    for (float& w : rollIntensities)
        w = 0.0f;
    const float sum = std::fabs(in.X) + std::fabs(in.Y);
    if (sum == 0.0f)
        return;
    const float x = in.X / sum;
    const float y = in.Y / sum;
    if (y >= 0.0f)
        rollIntensities[2] = y;
    else
        rollIntensities[3] = -y;
    if (x < 0.0f)
        rollIntensities[0] = -x;
    else
        rollIntensities[1] = x;
}

// Only the blend is smoothed; the owner is placed exactly on the target. The world step is rotated
// into the body's frame, where yaw 0 faces +Y: at yaw 90 a step along -X comes out as purely
// forward.
bool RemotePlayerComponent::MoveTo(const vector3df& target)
{
    if (!m_owner)
        return false;
    const vector3df delta = target - m_owner->GetPosition();
    const vector3df smoothed = moveSmoother.smooth(delta, nowMs(), 0.9f, 250).getValue();
    const float phi = m_owner->GetRotation().Z * vitrel::core::DEGTORAD;
    float forward = -smoothed.X * std::sin(phi) + smoothed.Y * std::cos(phi);
    float side = smoothed.X * std::cos(phi) + smoothed.Y * std::sin(phi);
    const float length = std::sqrt(forward * forward + side * side);
    // A zero step keeps both parts at 0 and so leaves all move weights at 0, without dividing by
    // zero.
    if (length > 0.0f)
    {
        forward /= length;
        side /= length;
    }
    // A mostly sideways step keeps the last forward/backward sign, so strafing does not flicker
    // between the forward and backward blends.
    if (std::fabs(forward) < 0.2f)
        forward = sideSign * std::fabs(forward);
    else
        sideSign = forward > 0.0f ? 1.0f : -1.0f;
    UpdateMoveIntensity(vector2d<float>(side, forward));
    m_owner->SetPosition(target);
    return true;
}

void RemotePlayerComponent::UpdateSprintAnim(float f)
{
    if (!animation)
        return;
    float factor = f * (weapon ? weapon->GetWeaponRunAnimFactor(IBulletTimeServices::IsActiveNow()) : 1.0f);
    // The factor comes from the local player, not from this avatar's participant, and applies only
    // in a multiplayer game.
    if (MpManager* mp = match())
        if (MpPlayer* local = mp->GetLocalMpPlayer())
            factor *= local->GetSprintAnimFactor();
    animation->StateAnimSetSpeed(16, factor);
}

void RemotePlayerComponent::UpdateRunAnim(float f)
{
    if (!animation)
        return;
    float factor = f * (weapon ? weapon->GetWeaponRunAnimFactor(IBulletTimeServices::IsActiveNow()) : 1.0f);
    if (MpManager* mp = match())
        if (MpPlayer* local = mp->GetLocalMpPlayer())
            factor *= local->GetRunAnimFactor();
    // Layers 4 to 7 are the upright run and its three aimed variants, as Update starts them.
    for (int layer = 4; layer <= 7; ++layer)
        animation->StateAnimSetSpeed(layer, factor);
}

void RemotePlayerComponent::UpdateRandomTalkSounds(int elapsedMs)
{
    MpPlayer* player = Participant();
    if (player && player->m_dead)
        return;
    // Counts down by the elapsed time: 500 left minus 16 gives 484. Once the rest is smaller than
    // the step, a sound is due.
    if (talkCountdown >= elapsedMs)
    {
        talkCountdown -= elapsedMs;
        return;
    }
    CLevel* level = CLevel::GetLevel();
    // Returns without setting a new countdown, so a disabled avatar tries again on the next update
    // and may talk soon after it is enabled.
    if (!m_owner || !m_owner->IsEnabled() || (level && level->GetPlayer() == m_owner))
        return;
    ISoundServices* sounds = ISoundServices::Get();
    const int group = level ? level->GetVoiceGroup(voiceIndex) : 0;
    const vector3df position = m_owner->GetPosition();
    MpManager* mp = MpManager::Singleton;
    const int team = player ? player->m_team : 0;
    if (sounds)
    {
        if (mp && mp->IsTeamGame())
        {
            const MpPlayer* local = mp->GetLocalMpPlayer();
            // In team games, opponents of a local player on team 1 talk, and teammates call for
            // support when random(3) gives 0. For a local player on another team, or with none,
            // only avatars of team 1 talk.
            if (local && local->m_team == 1)
            {
                if (team != 1)
                    sounds->PlayTalkSound(group, position, playerIndex);
                else if (random(3) == 0)
                    sounds->PlaySupportSound(group, position);
            }
            else if (team == 1)
                sounds->PlayTalkSound(group, position, playerIndex);
        }
        else
            sounds->PlayTalkSound(group, position, playerIndex);
    }
    talkCountdown = random(20000, 30000);
}

void RemotePlayerComponent::Update(int elapsedMs)
{
    UpdateRandomTalkSounds(elapsedMs);
    if (weapon)
        weapon->SetHolder(m_owner);
    MpPlayer* player = Participant();
    const bool dead = player && player->m_dead;

    // Without a participant the old status stands in, so no change is seen and the flags keep
    // their values.
    const int status = player ? player->m_actionBits : lastStatus;
    // Flags are rewritten only when the word changes, so the crouch sounds and the hiding of the
    // weapon during a sprint happen once per change and not on each update.
    if (status != lastStatus)
    {
        const bool wasSprinting = sprinting;
        const bool wasCrouching = crouching;
        moving = (status & kStatusMoving) != 0;
        sprinting = (status & kStatusSprinting) != 0;
        crouching = (status & kStatusCrouching) != 0;
        diving = (status & kStatusDiving) != 0;
        aiming = (status & kStatusAiming) != 0;
        shooting = (status & kStatusShooting) != 0;
        noAmmo = (status & kStatusNoAmmo) != 0;
        if (weapon && sprinting != wasSprinting)
            weapon->ShowInHands(!sprinting);
        if (crouching && !wasCrouching)
            PlaySound("sfx_mc_crouch_down_mp");
        else if (!crouching && wasCrouching)
            PlaySound("sfx_mc_crouch_up_mp");
        lastStatus = status;
    }
    // Runs on each update so that a looping shot sound cannot outlast the shooting flag or the
    // avatar's life.
    if (weapon && (!shooting || dead))
        weapon->StopHolderShootSound(dead);

    if (!player || !m_owner)
        return;
    // Needs no null test: Participant returned a player, which it can do only when the manager
    // exists.
    MpManager* mp = MpManager::Singleton;
    vector3df target = mp->GetNextRenderPosition(playerIndex);
    // A position that is not finite is dropped: the avatar stays at the last good target.
    if (!finite(target))
        target = m_hasTarget ? m_lastTarget : m_owner->GetPosition();
    m_lastTarget = target;
    m_hasTarget = true;
    const int matchTime = mp->MP_GetMatchTime();
    // The render time lags the match clock by the player's delay: at 10000 with a delay of 200 it
    // is 9800. The position itself is recorded under the undelayed match time. Both happen before
    // the test for death, so the history of a dead avatar goes on.
    player->m_lastRenderTime = matchTime - player->m_renderDelay;
    player->AddRenderedPosition(MpPlayer::PlayerPosition{target.X, target.Y, target.Z, matchTime});

    if (dead)
        return;
    ITargetable* targetable = targetableOf(m_owner);
    if (diving)
    {
        MoveTo(target);
        // The dive yaw is fixed in the world while the body may turn, so the roll weights are
        // worked out anew on each update. Dive yaw 100 with body yaw 10 gives 90 degrees and the
        // vector (-1, 0), a full roll to the left.
        const float rel = vitrel::core::wrapDegreesSigned(diveYaw - m_owner->GetRotation().Z);
        const float r = rel * vitrel::core::DEGTORAD;
        UpdateRollIntensity(vector2d<float>(-std::sin(r), std::cos(r)));
        if (targetable)
            targetable->ReinitCollisionBodies(2, rel);
    }
    else
    {
        if (targetable)
            targetable->ReinitCollisionBodies(crouching ? 1 : 0, 361.0f);
        // A pitch that is not finite is skipped before smoothing, and the last good one is
        // smoothed in its place.
        if (std::isfinite(player->m_aimPitch))
            lastPitch = player->m_aimPitch;
        const float p = pitchSmoother.smooth(lastPitch, nowMs(), 0.9f, 250).getValue();
        float up = 0.0f, mid = 0.0f, down = 0.0f;
        AimWeights(p, up, mid, down);
        if (animation)
            animation->StateAnimStop(200);
        // The distance decides between moving and standing, not the moving bit. A gap of up to 2
        // units is left as it is; since it is measured from the owner's real position, slow drift
        // adds up until it passes 2 and is then made good in one step.
        if (target.getDistanceFrom(m_owner->GetPosition()) > 2.0f)
        {
            MoveTo(target);
            if (animation)
            {
                if (sprinting)
                {
                    animation->StateAnimStart(16, 1.0f, 300);
                    UpdateSprintAnim(1.0f);
                }
                else if (aiming)
                {
                    // Each aimed pose takes three states in a row, for up, mid and down, weighted
                    // by AimWeights: 13 to 15 crouched, 5 to 7 upright.
                    const int base = crouching ? 13 : 5;
                    animation->StateAnimStart(base, up, 300);
                    animation->StateAnimStart(base + 1, mid, 300);
                    animation->StateAnimStart(base + 2, down, 300);
                    UpdateRunAnim(1.0f);
                }
                else
                {
                    animation->StateAnimStart(crouching ? 12 : 4, 1.0f, 300);
                    UpdateRunAnim(1.0f);
                }
            }
        }
        else
        {
            // Standing still forgets the last direction, so the next mostly sideways step starts
            // from the forward blend.
            sideSign = 1.0f;
            if (animation)
            {
                if (aiming)
                {
                    const int base = crouching ? 9 : 1;
                    animation->StateAnimStart(base, up, 300);
                    animation->StateAnimStart(base + 1, mid, 300);
                    animation->StateAnimStart(base + 2, down, 300);
                }
                else
                    animation->StateAnimStart(crouching ? 8 : 0, 1.0f, 300);
            }
        }
    }

    if (!animation)
        return;
    if (reloading)
    {
        // A shotgun's reload plays at its natural speed, others are fitted to the weapon's reload
        // time; in a match the participant's own factor is multiplied in.
        float scale = weapon && weapon->IsShotgunWeapon() ? 1.0f : ReloadScale();
        if (match())
            scale *= player->GetReloadAnimScale();
        animation->SetReloadingAnimScale(scale);
    }
    const int group = weapon ? weapon->GetWeaponAnimationGroup() : 0;
    // A new shot animation waits for the last one, for a pump and for a reload to end. The range
    // test on group protects the lookup in SHOOT_ANIM_NAMES.
    if (shooting && !animation->ShootAnimRunning() && !pumpInProgress && !reloading && group >= 0 &&
        group < kWeaponAnimGroupCount)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "%s%s", SHOOT_ANIM_NAMES[6 * group + (crouching ? 1 : 0)],
                      weapon && weapon->IsAkimboWeapon() && !weapon->IsNextHandRight() ? "_left" : "");
        animation->ShootAnimStart(name, false, noAmmo ? 0.2f : 1.0f, 1.0f);
        const bool shotgun = weapon && weapon->IsShotgunWeapon();
        // Shotguns add the same 1000 as the pump in OnEvent: a 500 ms shot counts as 1500, which
        // at a fire interval of 1000 gives a scale of 1.5.
        animation->SetShootAnimScale(
            FireRateScale(animation->GetShootingAnimDuration() + (shotgun ? 1000 : 0)));
    }
    // The end of the torso animation is what releases the shooting block above. It is tested last,
    // so shooting resumes on the next update at the earliest.
    if (animation->TorsoAnimFinished())
        reloading = pumpInProgress = false;
}
