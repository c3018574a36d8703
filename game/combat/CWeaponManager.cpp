#include "game/combat/CWeaponManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CContainerAmmo.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IWeaponServices.h"

namespace
{
CWeaponComponent* weaponOf(CGameObject* object)
{
    return object ? dynamic_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType)) : nullptr;
}

/// The money bag's animation group: the arsenal leaves it to the scripts that give it.
constexpr int kMoneyBagAnimGroup = 7;
constexpr int kHighestWeaponType = 6;
/// The single-player fallback weapon and the rounds of its category it comes with.
constexpr int kFallbackWeaponId = 9053;
constexpr int kFallbackCategory = 1;
constexpr int kFallbackRounds = 20;

bool inMatch()
{
    return MpManager::Singleton && MpManager::Singleton->IsMultiplayerGame();
}

/// Shows or hides the whole weapon object (its scene node and components).
void show(CWeaponComponent* weapon, bool visible)
{
    if (CGameObject* object = weapon->GetOwner())
        object->SetVisible(visible);
    else
        weapon->SetVisible(visible);
}
} // namespace

void CWeaponManager::WeaponsState::Reset()
{
    m_weaponIds.clear();
    std::fill(m_ammo, m_ammo + BULLET_CATEGORIES, 0);
}

bool CWeaponManager::WeaponsState::Save(CMemoryStream& stream) const
{
    bool ok = stream.Write(m_weaponIds);
    for (int count : m_ammo)
        ok = stream.WriteInt(count) && ok;
    return ok;
}

bool CWeaponManager::WeaponsState::Load(CMemoryStream& stream)
{
    Reset();
    // The stream refuses a negative count or one beyond the data left, before allocating.
    if (!stream.Read(m_weaponIds))
        return false;
    for (int& count : m_ammo)
    {
        if (!stream.Read(count))
        {
            Reset();
            return false;
        }
    }
    return true;
}

bool CWeaponManager::CurrentWeaponIsSniper() const
{
    return m_currentWeapon && m_currentWeapon->GetWeaponType() == CWeaponComponent::kWeaponTypeSniper;
}

void CWeaponManager::SaveSave(CMemoryStream& stream) const
{
    stream.WriteInt(0);
    stream.WriteInt(m_currentWeapon ? m_currentWeapon->GetWeaponType() : -1);
    for (int count : m_reserveAmmo)
        stream.WriteInt(count);
}

bool CWeaponManager::SaveLoad(CMemoryStream& stream)
{
    int count = 0;
    if (!stream.Read(count))
        return false;
    // Each weapon takes 8 bytes; a count the data cannot hold is damage, not a long loop.
    if (count < 0 || count > (stream.GetSize() - stream.GetPos()) / 8)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "arsenal checkpoint: bad weapon count %d", count);
        return false;
    }
    int value = 0;
    for (int i = 0; i < 2 * count; ++i)
        if (!stream.Read(value))
            return false;
    int currentType = 0;
    if (!stream.Read(currentType))
        return false;
    int reserve[BULLET_CATEGORIES] = {};
    for (int& ammo : reserve)
        if (!stream.Read(ammo))
            return false;
    std::copy(reserve, reserve + BULLET_CATEGORIES, m_reserveAmmo);
    return true;
}

CWeaponManager::~CWeaponManager()
{
    for (CGameObject* weapon : m_weapons)
        delete weapon;
}

PlayerComponent* CWeaponManager::Player() const
{
    return m_playerObject
               ? dynamic_cast<PlayerComponent*>(m_playerObject->GetComponent(PlayerComponent::kType))
               : nullptr;
}

bool CWeaponManager::BulletTimeActive()
{
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    return bulletTime && bulletTime->IsActive();
}

void CWeaponManager::Update(int ms)
{
    if (m_currentWeapon)
        m_currentWeapon->Update(ms);
    InitNodes();
    m_fireTimer += ms;

    PlayerComponent* player = Player();
    if (m_nextWeapon && m_nextWeapon != m_currentWeapon && player &&
        (!player->IsChangingWeapons() || player->shotgunPumpPending))
    {
        player->StartChangingWeapons();
        if (ISoundServices* sounds = ISoundServices::Get())
        {
            const char* name = "sfx_switch_weapon";
            const vitrel::core::vector3df at = sounds->SoundIs3D(name) && m_playerObject
                                                   ? m_playerObject->GetPosition()
                                                   : vitrel::core::vector3df();
            sounds->Play(name, at, 0, false);
        }
    }

    if (m_currentWeapon && m_currentWeapon->GetAmmo() <= 0 && GetNotLoadedAmmo() != 0)
    {
        if (!m_reloading)
            RequestReloadWeapon();
        m_reloadTimer += ms;
        const int grace = CurrentWeaponIsShotgun() ? kShotgunReloadGrace : kReloadGrace;
        if (m_reloadTimer > GetWeaponReloadTime() + grace)
        {
            m_reloading = false;
            if (player)
                player->reloadAnimRunning = false;
            ReloadCurrentWeapon(0);
        }
    }
    else
        m_reloadTimer = 0;

    if (!m_reloading && m_currentWeapon && player && player->animation)
    {
        const int group = player->animation->weaponAnimGroup;
        if (group != m_currentWeapon->GetAnimationGroup() && group != kMoneyBagAnimGroup)
            player->animation->SetCurrentWeaponAnimationGroup(m_currentWeapon->GetAnimationGroup());
    }

    if (m_currentWeapon && m_currentWeapon->clipAmmo < 0)
        m_currentWeapon->clipAmmo = 0;
    for (int& count : m_reserveAmmo)
        count = std::max(count, 0);
}

void CWeaponManager::OnLevelStart()
{
    ClearAllWeapons();
    for (int& count : m_reserveAmmo)
        count = 0;
    CLevel* level = CLevel::GetLevel();
    const CComponentLevelProperties* properties = level ? level->GetLevelProperties() : nullptr;
    if (!inMatch())
    {
        InitWeapons(properties ? properties->m_startingWeapons : std::vector<int>());
        std::vector<std::pair<int, int>> ammo;
        if (const CContainerAmmo* start = properties ? properties->GetStartingAmmunition() : nullptr)
            for (const CContainerBulletCategory& category : start->m_categories)
                ammo.emplace_back(category.m_category, category.m_amount);
        InitAmmo(ammo);
    }
    m_fireTimer = 0;
}

void CWeaponManager::InitWeapons(const std::vector<int>& ids)
{
    for (int id : ids)
        PickUpWeapon(id);
    if (m_weapons.empty() && !inMatch())
    {
        PickUpWeapon(kFallbackWeaponId);
        m_reserveAmmo[kFallbackCategory] += kFallbackRounds;
    }
    m_currentWeapon = m_weapons.empty() ? nullptr : weaponOf(m_weapons.front());
    m_nextWeapon = nullptr;
    for (CGameObject* object : m_weapons)
        show(weaponOf(object), weaponOf(object) == m_currentWeapon);
    AttachCurrentWeaponToPlayer();
}

void CWeaponManager::InitAmmo(const std::vector<std::pair<int, int>>& ammo)
{
    for (const auto& [category, rounds] : ammo)
        if (category >= 0 && category < BULLET_CATEGORIES)
            m_reserveAmmo[category] += rounds;
    if (!inMatch())
    {
        for (CGameObject* object : m_weapons)
        {
            CWeaponComponent* weapon = weaponOf(object);
            const int category = weapon->GetBulletCategory();
            if (category >= 0 && category < BULLET_CATEGORIES)
                m_reserveAmmo[category] = std::max(m_reserveAmmo[category], 2 * weapon->GetClipSize());
        }
    }
    for (CGameObject* object : m_weapons)
        ReloadWeapon(weaponOf(object));
}

bool CWeaponManager::PickUpWeapon(int id)
{
    for (CGameObject* object : m_weapons)
        if (weaponOf(object)->GetWeaponID() == id)
            return false;
    CLevel* level = CLevel::GetLevel();
    CGameObjectManager* library = level ? level->GetGameObjectManager() : nullptr;
    CGameObject* object = library ? library->CreateObjectFromLibrary(id, nullptr, nullptr) : nullptr;
    CWeaponComponent* weapon = weaponOf(object);
    if (!weapon)
    {
        // Not a weapon in this library: skipped, as a missing one is.
        delete object;
        return false;
    }
    weapon->Init();
    ReloadWeapon(weapon);
    return AddWeapon(object);
}

void CWeaponManager::ReloadWeapon(CWeaponComponent* weapon)
{
    if (!weapon)
        return;
    if (m_currentWeapon && m_currentWeapon->ShootSoundLoops())
        m_currentWeapon->StopPlayingShootSound(true);
    CWeaponComponent* current = m_currentWeapon;
    m_currentWeapon = weapon;
    ReloadCurrentWeapon(0);
    m_currentWeapon = current;
}

void CWeaponManager::InitNodes()
{
    if (!m_playerObject || m_rightHandNode || !m_playerObject->GetSceneNode())
        return;
    m_rightHandNode = m_playerObject->GetSceneNode()->getSceneNodeFromUID("Bip01_Prop1-node");
    m_leftHandNode = m_playerObject->GetSceneNode()->getSceneNodeFromUID("Bip01_Prop2-node");
    PlayerComponent* player = Player();
    if (player && player->animation && m_currentWeapon &&
        player->animation->weaponAnimGroup != kMoneyBagAnimGroup)
        player->animation->SetCurrentWeaponAnimationGroup(m_currentWeapon->GetAnimationGroup());
    AttachCurrentWeaponToPlayer();
}

void CWeaponManager::AttachCurrentWeaponToPlayer()
{
    CGameObject* object = m_currentWeapon ? m_currentWeapon->GetOwner() : nullptr;
    if (!object || !m_rightHandNode || !object->GetSceneNode())
        return;
    m_rightHandNode->addChild(object->GetSceneNode());
}

bool CWeaponManager::AddWeapon(CGameObject* object)
{
    CWeaponComponent* weapon = weaponOf(object);
    if (!weapon)
        return false;
    const int type = weapon->GetWeaponType();
    for (CGameObject*& owned : m_weapons)
    {
        CWeaponComponent* old = weaponOf(owned);
        if (old->GetWeaponType() != type)
            continue;
        RestoreLoadedAmmo(old);
        old->StopPlayingShootSound(true);
        if (m_currentWeapon == old)
        {
            m_currentWeapon = weapon;
            show(weapon, true);
        }
        if (m_nextWeapon == old)
            m_nextWeapon = m_currentWeapon;
        delete owned;
        owned = object;
        return true;
    }
    auto at = m_weapons.begin();
    while (at != m_weapons.end() && weaponOf(*at)->GetWeaponType() <= type)
        ++at;
    m_weapons.insert(at, object);
    if (!m_currentWeapon)
        m_currentWeapon = weapon;
    return true;
}

void CWeaponManager::ClearAllWeapons()
{
    for (CGameObject* object : m_weapons)
    {
        CWeaponComponent* weapon = weaponOf(object);
        RestoreLoadedAmmo(weapon);
        weapon->StopPlayingShootSound(true);
        show(weapon, false);
        delete object;
    }
    m_weapons.clear();
    m_currentWeapon = nullptr;
    m_nextWeapon = nullptr;
    // The hands are found again for the next arsenal.
    m_rightHandNode = nullptr;
    m_leftHandNode = nullptr;
    // No reload of the weapons gone can still be running.
    m_reloading = false;
    m_reloadTimer = 0;
}

CWeaponComponent* CWeaponManager::GetWeaponComponent(int index) const
{
    return index >= 0 && index < GetWeaponCount() ? weaponOf(m_weapons[static_cast<std::size_t>(index)])
                                                  : nullptr;
}

CWeaponComponent* CWeaponManager::GetWeaponComponentFromType(int type) const
{
    for (CGameObject* object : m_weapons)
        if (CWeaponComponent* weapon = weaponOf(object); weapon->GetWeaponType() == type)
            return weapon;
    return nullptr;
}

int CWeaponManager::GetCurrentWeaponID() const
{
    return m_currentWeapon ? m_currentWeapon->GetWeaponID() : -1;
}

int CWeaponManager::GetCurrentWeaponType() const
{
    return m_currentWeapon ? m_currentWeapon->GetWeaponType() : -1;
}

bool CWeaponManager::CurrentWeaponIsShotgun() const
{
    return m_currentWeapon && m_currentWeapon->IsShotgun();
}

int CWeaponManager::GetWeaponAnimationGroup() const
{
    return m_currentWeapon ? m_currentWeapon->GetAnimationGroup() : 0;
}

int CWeaponManager::GetLoadedAmmo() const
{
    return m_currentWeapon ? m_currentWeapon->GetAmmo() : 0;
}

int CWeaponManager::GetNotLoadedAmmo() const
{
    return m_currentWeapon ? GetNotLoadedAmmo(m_currentWeapon->GetBulletCategory()) : 0;
}

int CWeaponManager::GetNotLoadedAmmo(int category) const
{
    return category >= 0 && category < BULLET_CATEGORIES ? m_reserveAmmo[category] : 0;
}

void CWeaponManager::SetNotLoadedAmmo(int category, int count)
{
    if (category >= 0 && category < BULLET_CATEGORIES)
        m_reserveAmmo[category] = count;
}

int CWeaponManager::GetClipSize() const
{
    return m_currentWeapon ? m_currentWeapon->GetClipSize() : 0;
}

int CWeaponManager::GetCurrentWeaponFireRate(bool bulletTime) const
{
    return m_currentWeapon ? m_currentWeapon->GetFireRate(bulletTime) : 0;
}

int CWeaponManager::GetWeaponReloadTime() const
{
    return m_currentWeapon ? m_currentWeapon->GetReloadTime(BulletTimeActive()) : 0;
}

float CWeaponManager::GetPlayerRunSpeedFactor() const
{
    return m_currentWeapon ? m_currentWeapon->GetRunSpeedFactor(BulletTimeActive()) : 1.0f;
}

bool CWeaponManager::IsShooting() const
{
    return m_currentWeapon && m_currentWeapon->IsShooting();
}

void CWeaponManager::ShootOnce()
{
    if (!m_currentWeapon)
        return;
    if (m_currentWeapon->GetAmmo() > 0)
        Shoot();
    else if (GetNotLoadedAmmo() == 0)
        RequestWeaponChangeWhenOutOfAmmo();
    else
        RequestReloadWeapon();
}

void CWeaponManager::Shoot()
{
    if (!m_currentWeapon || m_currentWeapon->GetAmmo() <= 0)
        return;
    m_currentWeapon->wielder = m_playerObject;
    m_currentWeapon->Shoot();
    const int rate = m_currentWeapon->GetFireRate(BulletTimeActive());
    // The cadence keeps what it ran past the interval, so a steady finger fires at the weapon's rate.
    m_fireTimer = rate > 0 ? m_fireTimer % rate : 0;
}

void CWeaponManager::StopShooting(bool force)
{
    if (m_currentWeapon && m_currentWeapon->ShootSoundLoops())
        m_currentWeapon->StopPlayingShootSound(force);
}

void CWeaponManager::StopAllWeaponSounds()
{
    for (CGameObject* object : m_weapons)
        if (CWeaponComponent* weapon = weaponOf(object); weapon->ShootSoundLoops())
            weapon->StopPlayingShootSound(true);
}

void CWeaponManager::RequestReloadWeapon()
{
    if (!m_currentWeapon || m_currentWeapon->GetAmmo() >= GetClipSize() || GetNotLoadedAmmo() == 0)
        return;
    if (CurrentWeaponIsSniper())
        if (IHudServices* hud = IHudServices::Get())
            hud->HudSniperZoomOut();
    if (PlayerComponent* player = Player())
        player->RequestReloadAnimation(true);
    if (!m_reloading)
        m_currentWeapon->PlayReloadSound();
    m_reloading = true;
    StopShooting(false);
}

void CWeaponManager::ReloadCurrentWeapon(int rounds)
{
    m_reloading = false;
    if (!m_currentWeapon)
        return;
    const int clip = m_currentWeapon->GetAmmo();
    int need = GetClipSize() - clip;
    if (rounds != 0 && clip + rounds <= GetClipSize())
        need = rounds;
    const int category = m_currentWeapon->GetBulletCategory();
    if (category < 0 || category >= BULLET_CATEGORIES || need <= 0)
        return;
    int& reserve = m_reserveAmmo[category];
    reserve -= need;
    int shortfall = 0;
    if (reserve < 0)
    {
        shortfall = -reserve;
        reserve = 0;
    }
    m_currentWeapon->SetAmmo(clip + need - shortfall);
}

void CWeaponManager::RestoreLoadedAmmo(CWeaponComponent* weapon)
{
    if (!weapon)
        return;
    const int category = weapon->GetBulletCategory();
    if (category >= 0 && category < BULLET_CATEGORIES)
        m_reserveAmmo[category] += weapon->GetAmmo() - weapon->GetPremiumAmmo();
    weapon->SetAmmo(0);
    weapon->SetPremiumAmmo(0);
}

void CWeaponManager::PlayPumpSound()
{
    if (m_currentWeapon)
        m_currentWeapon->PlayPumpSound();
}

void CWeaponManager::RequestSwitchWeapon(int id)
{
    PlayerComponent* player = Player();
    if (player && player->state == PlayerComponent::PLAYER_STATE_DIVE)
        return;
    m_nextWeapon = nullptr;
    for (CGameObject* object : m_weapons)
        if (CWeaponComponent* weapon = weaponOf(object); weapon->GetWeaponID() == id)
            m_nextWeapon = weapon;
}

void CWeaponManager::RequestSwitchWeaponToType(int type)
{
    if (CWeaponComponent* weapon = GetWeaponComponentFromType(type))
        RequestSwitchWeapon(weapon->GetWeaponID());
}

void CWeaponManager::SwitchWeapon()
{
    if (m_nextWeapon)
        ChangeCurrentWeapon(m_nextWeapon);
}

void CWeaponManager::ChangeCurrentWeapon(CWeaponComponent* weapon)
{
    IHudServices* hud = IHudServices::Get();
    if (m_currentWeapon)
    {
        show(m_currentWeapon, false);
        m_currentWeapon->StopPlayingShootSound(true);
        if (CurrentWeaponIsSniper() && hud)
            hud->HudSniperZoomOut();
    }
    m_currentWeapon = weapon;
    if (!weapon)
        return;
    weapon->StopPlayingShootSound(true);
    if (hud)
        hud->HudEnableSniperMode(weapon->GetWeaponType() == CWeaponComponent::kWeaponTypeSniper);
    AttachCurrentWeaponToPlayer();
    show(weapon, true);
}

bool CWeaponManager::RequestWeaponChangeWhenOutOfAmmo()
{
    const int current = GetCurrentWeaponType();
    CWeaponComponent* chosen = nullptr;
    for (int type = current + 1; type <= kHighestWeaponType && !chosen; ++type)
    {
        CWeaponComponent* weapon = GetWeaponComponentFromType(type);
        if (weapon && (weapon->GetAmmo() > 0 || GetNotLoadedAmmo(weapon->GetBulletCategory()) > 0))
            chosen = weapon;
    }
    for (int type = 1; !chosen; ++type)
    {
        // Coming round to the current type means no other weapon is owned.
        if (type == current || type > kHighestWeaponType)
            return false;
        chosen = GetWeaponComponentFromType(type);
    }
    PlayerComponent* player = Player();
    if (!player || player->state != PlayerComponent::PLAYER_STATE_DIVE)
    {
        m_nextWeapon = chosen;
        if (player)
            player->StartChangingWeapons();
    }
    return true;
}

void CWeaponManager::SetWeaponVisible(bool visible)
{
    if (m_currentWeapon)
        show(m_currentWeapon, visible);
}

namespace
{

/// The arsenal as the player and the objects below the combat library reach it: the weapon
/// manager of the current level, while there is one.
class CWeaponServices : public IWeaponServices
{
public:
    CWeaponServices() { IWeaponServices::Set(this); }
    ~CWeaponServices() override
    {
        if (IWeaponServices::Get() == this)
            IWeaponServices::Set(nullptr);
    }

    bool HasCurrentWeapon() override { return weapon() != nullptr; }
    int GetCurrentWeaponType() override { return arsenal() ? arsenal()->GetCurrentWeaponType() : -1; }
    int GetCurrentWeaponID() override { return arsenal() ? arsenal()->GetCurrentWeaponID() : -1; }
    int GetCurrentWeaponKind() override
    {
        const CWeaponComponent* current = weapon();
        const CComponentWeapon* settings = current ? current->GetWeaponTemplate() : nullptr;
        return settings ? settings->m_weaponType : 0;
    }
    bool CurrentWeaponIsShotgun() override { return arsenal() && arsenal()->CurrentWeaponIsShotgun(); }
    bool CurrentWeaponIsSniper() override { return arsenal() && arsenal()->CurrentWeaponIsSniper(); }
    bool CurrentWeaponIsAkimbo() override { return weapon() && weapon()->IsAkimbo(); }
    bool CurrentWeaponRightHand() override { return !weapon() || weapon()->IsRightHandNext(); }
    int GetWeaponAnimationGroup() override { return arsenal() ? arsenal()->GetWeaponAnimationGroup() : 0; }
    int GetLoadedAmmo() override { return arsenal() ? arsenal()->GetLoadedAmmo() : 0; }
    int GetNotLoadedAmmo() override { return arsenal() ? arsenal()->GetNotLoadedAmmo() : 0; }
    int GetClipSize() override { return arsenal() ? arsenal()->GetClipSize() : 0; }
    int GetCurrentWeaponFireRate(bool bulletTime) override
    {
        return arsenal() ? arsenal()->GetCurrentWeaponFireRate(bulletTime) : 0;
    }
    int GetTimeSinceLastShot() override { return arsenal() ? arsenal()->GetFireTimer() : 0; }
    bool IsShooting() override { return arsenal() && arsenal()->IsShooting(); }
    int GetWeaponReloadTime() override { return arsenal() ? arsenal()->GetWeaponReloadTime() : 0; }
    float GetPlayerRunSpeedFactor() override
    {
        return arsenal() ? arsenal()->GetPlayerRunSpeedFactor() : 1.0f;
    }
    int GetCurrentWeaponPickupTemplateId() override
    {
        const CWeaponComponent* current = weapon();
        const CComponentWeapon* settings = current ? current->GetWeaponTemplate() : nullptr;
        return settings ? settings->m_pickupObject : -1;
    }

    void ShootOnce() override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->ShootOnce();
    }
    void StopShooting(bool force) override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->StopShooting(force);
    }
    void PlayNoAmmoSound() override
    {
        if (CWeaponComponent* current = weapon())
            current->PlayNoAmmoSound();
    }
    void PlayPumpSound() override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->PlayPumpSound();
    }
    void RequestWeaponChangeWhenOutOfAmmo() override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->RequestWeaponChangeWhenOutOfAmmo();
    }
    void RequestReloadWeapon() override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->RequestReloadWeapon();
    }
    void ReloadCurrentWeapon(int rounds) override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->ReloadCurrentWeapon(rounds);
    }
    void SwitchWeapon() override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->SwitchWeapon();
    }
    void RequestSwitchWeaponToType(int type) override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->RequestSwitchWeaponToType(type);
    }
    void SetWeaponVisible(bool visible) override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->SetWeaponVisible(visible);
    }
    bool HasCurrentTarget() override { return arsenal() && arsenal()->HasCurrentTarget(); }
    bool IsAimAssistHoldingTarget() override { return arsenal() && arsenal()->HasLockedTarget(); }
    bool IsTargetLocked() override { return arsenal() && arsenal()->HasLockedTarget(); }
    void SetManualLook() override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->SetManualLook();
    }
    void AutoTurnPlayerToEnemy() override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->AutoTurnPlayerToEnemy();
    }

private:
    static CWeaponManager* arsenal()
    {
        CLevel* level = CLevel::GetLevel();
        return level ? level->GetWeaponManager() : nullptr;
    }
    static CWeaponComponent* weapon()
    {
        CWeaponManager* weapons = arsenal();
        return weapons ? weapons->GetCurrentWeaponComponent() : nullptr;
    }
};

CWeaponServices s_weaponServices;

} // namespace

// Nothing calls the services by name: they install themselves when constructed. The library's link
// options ask for this symbol, which keeps the file in every program that links it.
extern "C" const int game_weapon_services_anchor = 1;
