/*
 * Fires a held weapon: it launches the bullets of a shot, spends the ammunition, shows shell and
 * muzzle effects and plays the sounds, and it answers questions about the weapon from its settings
 * record, with defaults when there is none. Load has to run before Init, because it fetches the
 * scene node and builds the left-hand copy in which Init looks up the effect nodes. Both forms of
 * Shoot spend a special round first and end in FinishShot, which picks the hand before the effects
 * that depend on it. A looping fire sound outlives the single shot through one stored handle, and
 * a stop that comes too early is left pending for Update to repeat.
 */
#include "game/combat/CWeaponComponent.h"

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CBulletsManager.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CEffectComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITrophyServices.h"
#include "game/objects/OwnedComponentRecord.h"

#include <cmath>
#include <string>

namespace
{
/// The component id of a remote player's avatar.
constexpr int kRemotePlayerComponent = 34;

// The shortest time in ms after the last shot at which the player's looping fire sound may be
// stopped, by weapon id. Weapon 9104 holds its loop for 162 ms; an id that is not in the table
// gets 0 and stops at once.
struct LoopMinTime
{
    int weaponId;
    int ms;
};
constexpr LoopMinTime kLoopMinTimes[] = {{9070, 100}, {9090, 110}, {9104, 162}, {9150, 76}, {9152, 75}};

constexpr float kPi = 3.14159265358979f;

// Null without shop services, so each caller tests the result before asking about explosive
// rounds.
CBulletsManager* SpecialAmmunition()
{
    IShopServices* shop = IShopServices::Get();
    return shop ? shop->GetBulletsManager() : nullptr;
}

/// The zone's exterior flag; true without a zone (or one that keeps none).
bool IsExterior(IZone* zone)
{
    const auto* level = dynamic_cast<const CZone*>(zone);
    return level == nullptr || level->IsExterior();
}
} // namespace

// Only a record read from a stream is deleted; the template's record is shared and not this
// component's to free.
CWeaponComponent::~CWeaponComponent()
{
    if (m_ownsSettings)
        delete m_ownedSettings;
    ReleaseLeftCopy();
}

// remove() takes the copy out of its parent and drop() gives up the reference held since its
// construction. The muzzle and shell pointers lead into that copy, so they have to be cleared with
// it.
void CWeaponComponent::ReleaseLeftCopy()
{
    if (!leftWeaponNode)
        return;
    leftWeaponNode->remove();
    leftWeaponNode->drop();
    leftWeaponNode = nullptr;
    leftMuzzleNode = nullptr;
    leftShellNode = nullptr;
}

// Can run more than once on the same component. The settings are chosen first because IsAkimbo()
// reads them, and the old left-hand copy is released before another is made.
void CWeaponComponent::Load(CMemoryStream* stream)
{
    if (stream)
        LoadOwnedComponentRecord(stream, nullptr, m_ownedSettings, m_ownsSettings);
    else if (m_ownsSettings)
    {
        // Back to the object template's record.
        delete m_ownedSettings;
        m_ownedSettings = nullptr;
        m_ownsSettings = false;
    }
    weaponNode = m_owner ? m_owner->GetSceneNode() : nullptr;
    ReleaseLeftCopy();
    if (IsAkimbo() && m_owner && !m_owner->GetMeshFile().empty())
    {
        // A second instance of the weapon's scene for the left hand; the holder attaches it.
        if (CGameObject::SceneConstructor construct = CGameObject::GetSceneConstructor())
            leftWeaponNode = construct(m_owner->GetMeshFile().c_str());
        if (!leftWeaponNode)
            vitrel::os::Printer::logf(vitrel::ELL_WARNING, "weapon %d: no left-hand copy of %s",
                                      GetWeaponID(), m_owner->GetMeshFile().c_str());
    }
    StopPlayingShootSound(false);
    shooting = false;
}

void CWeaponComponent::Init()
{
    // The scene nodes may have changed with the last Load, so all four effect nodes are looked up
    // afresh below.
    ReInit();
    // A scene without one of these nodes shows no effect of that kind.
    muzzleNode = weaponNode ? weaponNode->getSceneNodeFromUID("muzzle-node") : nullptr;
    shellNode = weaponNode ? weaponNode->getSceneNodeFromUID("shell-node") : nullptr;
    leftMuzzleNode = leftWeaponNode ? leftWeaponNode->getSceneNodeFromUID("muzzle-node") : nullptr;
    leftShellNode = leftWeaponNode ? leftWeaponNode->getSceneNodeFromUID("shell-node") : nullptr;
    // The weapon starts hidden. With an owner the call goes through it; without one the component
    // hides its own nodes.
    if (m_owner)
        m_owner->SetVisible(false);
    else
        SetVisible(false);
    shellTimers.clear();
    // Cleared first, because a weapon that is not in the table writes nothing in the loop below.
    loopMinTime = 0;
    const int id = GetWeaponID();
    for (const LoopMinTime& entry : kLoopMinTimes)
        if (entry.weaponId == id)
            loopMinTime = entry.ms;
    sinceLastShot = 0;
    leftHidden = false;
    StopPlayingShootSound(false);
    muzzleFlashCount = 0;
}

void CWeaponComponent::ReInit()
{
    shooting = false;
    StopPlayingShootSound(false);
    muzzleFlashCount = 0;
}

// Counts down the shells in the air, then the time since the last shot, and last repeats a pending
// stop of the fire loop, so that the stop is judged by the new time.
void CWeaponComponent::Update(int ms)
{
    if (!OwnerIsRemotePlayer() && !shellTimers.empty())
    {
        for (int& timer : shellTimers)
            timer -= ms;
        // Timers are added in firing order with the same delay, so the front one is due first. One
        // shell sounds per update: 10 and 15 less 20 ms give -10 and -5, the first is heard now
        // and the second in the next update.
        if (shellTimers.front() < 0)
        {
            shellTimers.pop_front();
            if (ISoundServices* sounds = ISoundServices::Get())
                sounds->PlayEvent("env_bullet_shells", SoundPosition(), 0);
        }
    }
    sinceLastShot += ms;
    if (loopStopPending)
        StopPlayingShootSound(false);
}

void CWeaponComponent::SetVisible(bool visible)
{
    m_visible = visible;
    if (weaponNode)
        weaponNode->setVisible(visible);
    if (leftWeaponNode)
        leftWeaponNode->setVisible(visible);
}

// Besides hiding the node this steers the effects: while the left weapon is hidden,
// EffectsOnRightHand() sends every flash and shell to the right hand.
void CWeaponComponent::ShowLeftWeapon(bool show)
{
    if (leftWeaponNode)
        leftWeaponNode->setVisible(show);
    leftHidden = !show;
}

// The component's own record goes before the template's. The result can be null, which is why each
// getter below has a default.
const CComponentWeapon* CWeaponComponent::GetWeaponTemplate() const
{
    if (m_ownsSettings)
        return m_ownedSettings;
    // A weapon component is only ever given a weapon settings record as its template.
    return static_cast<const CComponentWeapon*>(m_template);
}

int CWeaponComponent::GetWeaponType() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon ? weapon->m_weaponType : -1;
}

int CWeaponComponent::GetWeaponID() const
{
    return m_owner ? m_owner->GetTemplateId() : -1;
}

int CWeaponComponent::GetAnimationGroup() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon ? weapon->m_animationGroup : 0;
}

int CWeaponComponent::GetBulletCategory() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon ? weapon->m_upgradeItem : 0;
}

bool CWeaponComponent::IsAkimbo() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon && weapon->m_dual;
}

// The extended magazine doubles the clip: 30 rounds become 60 once it is unlocked for this
// weapon's upgrade item.
int CWeaponComponent::GetClipSize() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    if (!weapon)
        return 0;
    IShopServices* shop = IShopServices::Get();
    return shop && shop->IsXMagUnlocked(weapon->m_upgradeItem) ? weapon->m_clipSize * 2 : weapon->m_clipSize;
}

// Rolled anew on every call, so two calls differ. LaunchBullet asks once per bullet, which gives
// each pellet of a shot its own damage.
float CWeaponComponent::GetWeaponDamage() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon ? getRand(weapon->m_damageMin, weapon->m_damageMax) : 0.0f;
}

int CWeaponComponent::GetFireRate(bool bulletTime) const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    if (!weapon)
        return 0;
    return bulletTime ? weapon->m_alternateFireRate : weapon->m_fireRate;
}

int CWeaponComponent::GetReloadTime(bool bulletTime) const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    if (!weapon)
        return 0;
    return bulletTime ? weapon->m_bulletTimeReloadTime : weapon->m_reloadTime;
}

// The default is 1 rather than 0, so that a missing record leaves the running speed unchanged.
float CWeaponComponent::GetRunSpeedFactor(bool bulletTime) const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    if (!weapon)
        return 1.0f;
    return bulletTime ? weapon->m_bulletTimeRunSpeedFactor : weapon->m_runSpeedFactor;
}

bool CWeaponComponent::IsShotgun() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return (weapon && !weapon->m_shotgun.empty()) || IsBenelli();
}

// Both tail sounds must be named for a weapon to count as looping. The first fire sound is then
// played as a loop and a tail closes it.
bool CWeaponComponent::ShootSoundLoops() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon && !weapon->m_outdoorTailSound.empty() && !weapon->m_indoorTailSound.empty();
}

// In a match every wielder but the level's own player counts as remote, and so does everyone while
// there is no level. Outside a match the avatar component alone decides.
bool CWeaponComponent::OwnerIsRemotePlayer() const
{
    if (!wielder)
        return false;
    if (wielder->GetComponent(kRemotePlayerComponent))
        return true;
    if (MpManager::InMultiplayerGame())
    {
        CLevel* level = CLevel::GetLevel();
        return !level || level->GetPlayer() != wielder;
    }
    return false;
}

// Replaces the last "_st", wherever it stands in the name: "gun_st" becomes "gun_m" and
// "gun_st_01" becomes "gun_m_01". A name without it is kept, and null gives an empty string.
std::string CWeaponComponent::DistantSoundName(const char* name)
{
    std::string label(name ? name : "");
    const std::size_t at = label.rfind("_st");
    if (at != std::string::npos)
        label.replace(at, 3, "_m");
    return label;
}

vitrel::core::vector3df CWeaponComponent::SoundPosition() const
{
    if (weaponNode)
        return weaponNode->getAbsolutePosition();
    return m_owner ? m_owner->GetPosition() : vitrel::core::vector3df();
}

// A missing service or an empty name gives -1, the same negative value that marks "no loop" in
// `loopSoundHandle`. Callers can therefore pass optional sound names unchecked.
long long CWeaponComponent::PlayNamed(const char* name)
{
    ISoundServices* sounds = ISoundServices::Get();
    if (!sounds || !name || !*name)
        return -1;
    const std::string label = OwnerIsRemotePlayer() ? DistantSoundName(name) : std::string(name);
    return sounds->Play(label.c_str(), SoundPosition(), 0, false);
}

bool CWeaponComponent::WieldedByPlayer() const
{
    CLevel* level = CLevel::GetLevel();
    return level && wielder && level->GetPlayer() == wielder;
}

// Runs once per shot, whatever the number of pellets, and does nothing unless the player holds the
// weapon. Explosive rounds are used up first; a premium round is spent only when there are none.
void CWeaponComponent::UseSpecialRound()
{
    if (!WieldedByPlayer())
        return;
    CBulletsManager* special = SpecialAmmunition();
    if (special && special->HasExplosiveBullets(GetBulletCategory()))
        special->UseExplosiveBullet(GetBulletCategory());
    else if (premiumAmmo > 0)
        --premiumAmmo;
    if (ITrophyServices* trophies = ITrophyServices::Get())
        trophies->OnFire();
}

// Each pellet gets its own deviation, collision check and bullet, while special round, effects,
// sound and ammunition are handled once per shot. Without a settings record there are no pellets,
// yet the shot is still finished.
void CWeaponComponent::Shoot(const vitrel::core::line3df& ray, IZone* zone)
{
    UseSpecialRound();
    const CComponentWeapon* weapon = GetWeaponTemplate();
    CLevel* level = CLevel::GetLevel();
    const int pellets = weapon ? weapon->m_pellets : 0;
    for (int i = 0; i < pellets; ++i)
    {
        // Every pellet starts from the undisturbed ray, so deviations do not add up.
        vitrel::core::line3df copy = ray;
        bool deviate = true;
        float angle = kUnzoomedSniperDeviation;
        // An unzoomed sniper weapon skips the roll and always deviates by its fixed angle. For the
        // others the accuracy is a percentage: at 70 a roll below 70 flies straight, and any other
        // takes a random angle between minus and plus the spread.
        if (!(weapon->m_weaponType == kWeaponTypeSniper && !(level && level->IsSniperZoomed())))
        {
            if (random(0, 100) < weapon->m_accuracy)
                deviate = false;
            else
                angle = getRand(-weapon->m_spread, weapon->m_spread);
        }
        if (deviate)
        {
            // Turns the angle into a distance at the far end of the ray: 3 degrees over 1000 units
            // give about 52. The end then moves that far in a random direction in space, so the
            // sideways error is at most this much.
            const float reach = std::sin(angle * kPi / 180.0f) * ray.getLength();
            vitrel::core::vector3df unit;
            unit.X = getRand(-1.0f, 1.0f);
            unit.Y = getRand(-1.0f, 1.0f);
            unit.Z = getRand(-1.0f, 1.0f);
            const float length = unit.getLength();
            // Three zero draws would otherwise divide by zero; the end point then stays where it
            // was.
            if (length > 0.0f)
                unit /= length;
            copy.end += unit * reach;
        }

        vitrel::core::vector3df hitPoint = copy.end;
        vitrel::core::triangle3df hitTriangle;
        ECollisionTypes type = ECT_NotSet;
        // If nothing is hit, or there is no level, the bullet flies to the end of the deviated
        // ray. Both values are set again because the check was given them to write to.
        if (!level || !level->CollisionCheck(copy.start, zone, copy.end, hitPoint, hitTriangle, type, false))
        {
            hitPoint = copy.end;
            type = ECT_NotSet;
        }
        CBulletsManager* special = SpecialAmmunition();
        const bool explosive = special && special->HasExplosiveBullets(GetBulletCategory());
        LaunchBullet(hitPoint, hitTriangle, type, copy, 0, explosive, i == 0);
        // One message stands for the whole shot. A single bullet sends the point it will reach; a
        // weapon with several pellets sends the end of the undeviated ray instead, as its pellets
        // go different ways.
        if (i == 0 && MpManager::InMultiplayerGame())
            MpManager::Singleton->MP_AddLaunchBulletMessage(ray.start, pellets < 2 ? hitPoint : ray.end,
                                                            explosive, static_cast<int>(type), wielder);
    }
    FinishShot();
}

// A shot without bullets: it costs ammunition and shows and sounds like the other form, but
// launches nothing.
void CWeaponComponent::Shoot()
{
    UseSpecialRound();
    FinishShot();
}

// The hand has to be settled first, because the shell and muzzle effects read `rightHandNext` as
// the hand of the present shot. Neither ammunition count is tested for zero here, so the caller
// has to know that a round is left.
void CWeaponComponent::FinishShot()
{
    // A character aiming one-handed shoots from the right hand; an akimbo pair alternates.
    const auto* motion =
        wielder ? dynamic_cast<const CMotionComponent*>(wielder->GetComponent(kMotionComponent)) : nullptr;
    if (motion && motion->IsOneHandAiming())
        rightHandNext = true;
    else
        rightHandNext = !rightHandNext;
    PlayShellEffect();
    PlayMuzzleEffect();
    PlayShootSound();
    sinceLastShot = 0;

    CLevel* level = CLevel::GetLevel();
    const bool byPlayer = WieldedByPlayer();
    PlayerComponent* player = byPlayer ? level->GetPlayerComponent() : nullptr;
    CWeaponManager* arsenal = byPlayer ? level->GetWeaponManager() : nullptr;
    // During the special jump the round comes from the reserve and the clip stays as it is, with
    // nothing taken at all under infinite ammunition in single player. In any other state the clip
    // pays, infinite ammunition or not.
    if (player && arsenal && player->state == PlayerComponent::PLAYER_STATE_SPECIAL_JUMP)
    {
        IShopServices* shop = IShopServices::Get();
        const bool infinite = !MpManager::InMultiplayerGame() && shop && shop->IsInfiniteAmmo();
        if (!infinite)
            arsenal->SetNotLoadedAmmo(GetBulletCategory(),
                                      arsenal->GetNotLoadedAmmo(GetBulletCategory()) - 1);
    }
    else
        --clipAmmo;
    shellTimers.push_back(kShellLandingMs);
}

void CWeaponComponent::LaunchBullet(const vitrel::core::vector3df& hitPoint,
                                    const vitrel::core::triangle3df& /*hitTriangle*/, ECollisionTypes type,
                                    const vitrel::core::line3df& ray, int timestamp, bool explosive,
                                    bool firstPellet)
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    CLevel* level = CLevel::GetLevel();
    if (!weapon || !level)
        return;
    // If the level yields no object, or one without a bullet component, the pellet is dropped
    // silently; the rest of the shot goes on.
    CGameObject* object = level->GetElementById(weapon->m_bulletObject, true, true);
    auto* bullet =
        object ? dynamic_cast<CBulletComponent*>(object->GetComponent(CBulletComponent::kType)) : nullptr;
    if (!bullet)
        return;
    bullet->SetSurfaceType(type);
    float damage = GetWeaponDamage();
    int damageType = kDamageBullet;
    if (explosive)
    {
        damage *= CBulletsManager::GetExplosiveDamageMultiplier(weapon->m_upgradeItem);
        damageType = kDamageExplosion;
    }
    // Tested after the explosive case, so a rocket weapon keeps its own damage type but also the
    // multiplied damage.
    if (weapon->m_weaponType == kWeaponTypeRocket)
        damageType = kDamageRocket;
    bullet->Launch(ray.start, hitPoint, false, damageType, wielder, vitrel::core::vector3df(0.0f, 0.0f, 0.0f),
                   timestamp, damage, true, GetWeaponID(), firstPellet);
    // Counted per pellet, unlike the per-shot notice in UseSpecialRound().
    if (WieldedByPlayer())
        if (ITrophyServices* trophies = ITrophyServices::Get())
            trophies->OnFirePerPellet();
}

// The left hand is used only by a dual weapon whose left copy is showing, and then on every second
// shot.
bool CWeaponComponent::EffectsOnRightHand() const
{
    return rightHandNext || !IsAkimbo() || leftHidden;
}

// The node is checked before an effect object is requested, so a scene without that node costs
// none. As a child of the node the effect moves with the weapon.
bool CWeaponComponent::ShowEffect(int effectId, vitrel::scene::ISceneNode* node)
{
    CLevel* level = CLevel::GetLevel();
    if (!node || !level)
        return false;
    CGameObject* object = level->GetElementById(effectId, true, false);
    auto* effect = object ? dynamic_cast<CEffectComponent*>(object->GetComponent(kEffectComponent)) : nullptr;
    if (!effect)
        return false;
    if (object->GetSceneNode())
        node->addChild(object->GetSceneNode());
    effect->SetVisible(true);
    effect->Restart(false);
    return true;
}

void CWeaponComponent::PlayMuzzleEffect()
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    CLevel* level = CLevel::GetLevel();
    if (!weapon || (weapon->m_weaponType == kWeaponTypeSniper && level && level->IsSniperZoomed()))
        return;
    // Reduced effects: every third flash is left out.
    if (LEVEL_GetEffectsEnabled() && muzzleFlashCount > 1)
    {
        muzzleFlashCount = 0;
        return;
    }
    const bool slowMotion = CBulletTime::Singleton && CBulletTime::Singleton->IsActive();
    const int effectId = slowMotion ? weapon->m_bulletTimeMuzzleEffect : weapon->m_muzzleEffect;
    if (ShowEffect(effectId, EffectsOnRightHand() ? muzzleNode : leftMuzzleNode))
        ++muzzleFlashCount;
}

void CWeaponComponent::PlayShellEffect()
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    // With reduced effects, weapons held by a soldier AI throw no shells; other wielders' weapons
    // still do.
    if (!weapon || (LEVEL_GetEffectsEnabled() && wielder &&
                    dynamic_cast<const ISoldierAI*>(wielder->m_soldierAIComponent)))
        return;
    ShowEffect(weapon->m_shellEffect, EffectsOnRightHand() ? shellNode : leftShellNode);
}

void CWeaponComponent::PlayShootSound()
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    if (!weapon || weapon->m_fireSounds.empty())
        return;
    const bool exterior = !wielder || IsExterior(wielder->GetZone());
    shooting = true;
    if (ShootSoundLoops())
    {
        // The loop keeps playing until it is stopped: one emitter for a whole burst.
        const char* loop = weapon->m_fireSounds.front().m_outdoor.c_str();
        ISoundServices* sounds = ISoundServices::Get();
        // While the loop of an earlier shot is still heard, it is only moved to the weapon's
        // present position. The name has to be formed as it was at the start, since the sound is
        // looked up by name and handle together.
        if (sounds && loopSoundHandle >= 0)
        {
            const std::string label = OwnerIsRemotePlayer() ? DistantSoundName(loop) : std::string(loop);
            if (sounds->IsPlayingByHandleId(label.c_str(), loopSoundHandle))
            {
                sounds->SetSoundPositionByHandleId(label.c_str(), loopSoundHandle, SoundPosition());
                return;
            }
        }
        loopSoundHandle = PlayNamed(loop);
        return;
    }
    const int n = static_cast<int>(weapon->m_fireSounds.size());
    // Picks one of the variants, indices 0 to 2 for three; each has an outdoor and an indoor
    // version.
    const int pick = getRand(0, n - 1);
    const CContainerSounds_& entry = weapon->m_fireSounds[static_cast<std::size_t>(pick)];
    PlayNamed(exterior ? entry.m_outdoor.c_str() : entry.m_indoor.c_str());
}

// Ends the fire loop and lets its tail ring out. Without a loop it just clears the flags, so it
// may be called at any time.
void CWeaponComponent::StopPlayingShootSound(bool force)
{
    // Keeps a short tap by the player from cutting the loop off: for weapon 9090, a stop 40 ms
    // after the last shot is below 110, so it is left pending and Update tries again. `force`
    // skips the wait.
    if (!force && WieldedByPlayer() && sinceLastShot < loopMinTime)
    {
        loopStopPending = true;
        return;
    }
    shooting = false;
    ISoundServices* sounds = ISoundServices::Get();
    const CComponentWeapon* weapon = GetWeaponTemplate();
    if (loopSoundHandle < 0 || !sounds || !weapon)
    {
        loopStopPending = false;
        return;
    }
    const char* loopName = weapon->m_fireSounds.empty() ? "" : weapon->m_fireSounds.front().m_outdoor.c_str();
    const std::string loop = OwnerIsRemotePlayer() ? DistantSoundName(loopName) : std::string(loopName);
    if (!sounds->IsPlayingByHandleId(loop.c_str(), loopSoundHandle))
    {
        // The loop ended on its own: only the flag changes.
        loopSoundHandle = -1;
        loopStopPending = false;
        return;
    }
    IZone* zone = wielder ? wielder->GetZone() : nullptr;
    // The wielder's zone decides between the outdoor and the indoor tail, and without one no tail
    // is played. The pending flag then survives this call; the next one finds no handle and clears
    // it.
    if (zone)
    {
        loopStopPending = false;
        PlayNamed(IsExterior(zone) ? weapon->m_outdoorTailSound.c_str() : weapon->m_indoorTailSound.c_str());
    }
    // The tail has been started by now, so no silence falls between it and the loop.
    sounds->StopByHandleId(loop.c_str(), loopSoundHandle, 0);
    loopSoundHandle = -1;
}

void CWeaponComponent::PlayReloadSound()
{
    // Clears just the flag; a fire loop that is still playing is ended by StopPlayingShootSound()
    // alone.
    shooting = false;
    if (const CComponentWeapon* weapon = GetWeaponTemplate())
        PlayNamed(weapon->m_name3.c_str());
}

void CWeaponComponent::PlayNoAmmoSound()
{
    shooting = false;
    if (const CComponentWeapon* weapon = GetWeaponTemplate())
        PlayNamed(weapon->m_name2.c_str());
}

// A weapon without a pump sound stays silent, as PlayNamed() ignores an empty name.
void CWeaponComponent::PlayPumpSound()
{
    if (const CComponentWeapon* weapon = GetWeaponTemplate())
        PlayNamed(weapon->m_shotgun.c_str());
}
