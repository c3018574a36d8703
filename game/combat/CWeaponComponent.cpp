#include "game/combat/CWeaponComponent.h"

#include "engine/os/Printer.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/OwnedComponentRecord.h"

#include <string>

namespace
{
/// The component id of a remote player's avatar.
constexpr int kRemotePlayerComponent = 34;

struct LoopMinTime
{
    int weaponId;
    int ms;
};
constexpr LoopMinTime kLoopMinTimes[] = {{9070, 100}, {9090, 110}, {9104, 162}, {9150, 76}, {9152, 75}};
} // namespace

CWeaponComponent::~CWeaponComponent()
{
    if (m_ownsSettings)
        delete m_ownedSettings;
}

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
    StopPlayingShootSound(false);
    shooting = false;
}

void CWeaponComponent::Init()
{
    ReInit();
    if (m_owner)
        m_owner->SetVisible(false);
    else
        SetVisible(false);
    shellTimers.clear();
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

void CWeaponComponent::Update(int ms)
{
    if (!OwnerIsRemotePlayer() && !shellTimers.empty())
    {
        for (int& timer : shellTimers)
            timer -= ms;
        if (shellTimers.front() < 0)
        {
            shellTimers.pop_front();
            if (ISoundServices* sounds = ISoundServices::Get())
                sounds->PlayEvent("env_bullet_shells",
                                  m_owner ? m_owner->GetPosition() : vitrel::core::vector3df(), 0);
        }
    }
    sinceLastShot += ms;
    if (loopStopPending)
        StopPlayingShootSound(false);
}

void CWeaponComponent::SetVisible(bool visible)
{
    // Called by the object's own SetVisible, which shows or hides the weapon's scene node.
    m_visible = visible;
}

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

int CWeaponComponent::GetClipSize() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon ? weapon->m_clipSize : 0;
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

bool CWeaponComponent::ShootSoundLoops() const
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    return weapon && !weapon->m_outdoorTailSound.empty() && !weapon->m_indoorTailSound.empty();
}

bool CWeaponComponent::OwnerIsRemotePlayer() const
{
    if (!wielder)
        return false;
    if (wielder->GetComponent(kRemotePlayerComponent))
        return true;
    if (MpManager::Singleton && MpManager::Singleton->IsMultiplayerGame())
    {
        CLevel* level = CLevel::GetLevel();
        return !level || level->GetPlayer() != wielder;
    }
    return false;
}

long long CWeaponComponent::PlayNamed(const char* name)
{
    ISoundServices* sounds = ISoundServices::Get();
    if (!sounds || !name || !*name)
        return -1;
    std::string label(name);
    if (OwnerIsRemotePlayer())
    {
        const std::size_t at = label.rfind("_st");
        if (at != std::string::npos)
            label.replace(at, 3, "_m");
    }
    return sounds->Play(label.c_str(), m_owner ? m_owner->GetPosition() : vitrel::core::vector3df(), 0,
                        false);
}

void CWeaponComponent::Shoot()
{
    CLevel* level = CLevel::GetLevel();
    const bool byPlayer = level && wielder && level->GetPlayer() == wielder;
    if (byPlayer && premiumAmmo > 0)
        --premiumAmmo;

    // An akimbo pair alternates its hands shot by shot.
    rightHandNext = !rightHandNext;
    PlayShootSound();
    sinceLastShot = 0;

    PlayerComponent* player = byPlayer ? level->GetPlayerComponent() : nullptr;
    CWeaponManager* arsenal = byPlayer ? level->GetWeaponManager() : nullptr;
    if (player && arsenal && player->state == PlayerComponent::PLAYER_STATE_SPECIAL_JUMP)
        arsenal->SetNotLoadedAmmo(GetBulletCategory(), arsenal->GetNotLoadedAmmo(GetBulletCategory()) - 1);
    else
        --clipAmmo;
    shellTimers.push_back(kShellLandingMs);
}

void CWeaponComponent::PlayShootSound()
{
    const CComponentWeapon* weapon = GetWeaponTemplate();
    if (!weapon || weapon->m_fireSounds.empty())
        return;
    shooting = true;
    if (ShootSoundLoops())
    {
        // The loop keeps playing until it is stopped: one emitter for a whole burst.
        if (loopSoundHandle >= 0)
            return;
        loopSoundHandle = PlayNamed(weapon->m_fireSounds.front().m_outdoor.c_str());
        return;
    }
    const int n = static_cast<int>(weapon->m_fireSounds.size());
    const int pick = getRand(0, n - 1);
    PlayNamed(weapon->m_fireSounds[static_cast<std::size_t>(pick)].m_outdoor.c_str());
}

void CWeaponComponent::StopPlayingShootSound(bool force)
{
    CLevel* level = CLevel::GetLevel();
    const bool byPlayer = level && wielder && level->GetPlayer() == wielder;
    if (!force && byPlayer && sinceLastShot < loopMinTime)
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
    if (wielder && wielder->GetZone())
    {
        loopStopPending = false;
        PlayNamed(weapon->m_outdoorTailSound.c_str());
    }
    const char* loop = weapon->m_fireSounds.empty() ? "" : weapon->m_fireSounds.front().m_outdoor.c_str();
    sounds->StopByHandleId(loop, loopSoundHandle, 0);
    loopSoundHandle = -1;
}

void CWeaponComponent::PlayReloadSound()
{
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

void CWeaponComponent::PlayPumpSound()
{
    if (const CComponentWeapon* weapon = GetWeaponTemplate())
        PlayNamed(weapon->m_shotgun.c_str());
}
