/*
 * Keeps the player's arsenal: the weapon objects it owns, the rounds in reserve per bullet
 * category, and which weapon is in hand or wanted next. Rounds move between the clips, the reserve
 * and the shop's premium stock; reloading draws them and RestoreLoadedAmmo gives them back, so a
 * weapon must be emptied before it is deleted. A switch is first only requested through
 * m_nextWeapon, started by Update and completed by SwitchWeapon. Both weapon pointers refer to
 * objects in m_weapons and must be moved or cleared whenever one is deleted. At the end, an
 * IWeaponServices adapter passes calls to the current level's manager.
 */
#include "game/combat/CWeaponManager.h"
#include "game/combat/CombatServices.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletsManager.h"
#include "game/combat/CPickableComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CContainerAmmo.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITrophyServices.h"
#include "game/objects/IWeaponServices.h"

namespace
{
// Null for a null object or one without a weapon component. Loops over m_weapons use the result
// unchecked, which holds because AddWeapon and ReplaceWeapon refuse an object without that
// component.
CWeaponComponent* weaponOf(CGameObject* object)
{
    return object ? dynamic_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType)) : nullptr;
}

/// The money bag's animation group: the arsenal leaves it to the scripts that give it.
constexpr int kMoneyBagAnimGroup = 7;
// Upper end of the scans by type in GetWeaponIDs and RequestWeaponChangeWhenOutOfAmmo. A weapon of
// a higher type could be owned but those two would not find it, so a new type needs this raised.
constexpr int kHighestWeaponType = 6;
/// The single-player fallback weapon and the rounds of its category it comes with.
constexpr int kFallbackWeaponId = 9053;
constexpr int kFallbackCategory = 1;
constexpr int kFallbackRounds = 20;
/// What the reload offers with the infinite-ammunition setting.
constexpr int kInfiniteRounds = 999;
/// A premium weapon's multiplayer reserve tops its premium stock up to at most this.
constexpr int kMpPremiumRounds = 30;
constexpr int kCheatRounds = 100;
constexpr int kCheatWeapons[] = {9053, 5027, 9090, 9120, 9121};

/// The economy's special ammunition, or null without the shop.
CBulletsManager* bullets()
{
    IShopServices* shop = IShopServices::Get();
    return shop ? shop->GetBulletsManager() : nullptr;
}

// Without a shop the count is 0, which sends reloads down the ordinary reserve path.
int premiumFor(int weaponId)
{
    CBulletsManager* manager = bullets();
    return manager ? manager->GetPremiumAmmoCountForWeapon(weaponId) : 0;
}

// A result above 0 changes the accounting of the whole category: the loaded rounds are then part
// of this stock, so reloading, restoring and saving leave the ordinary reserve out of it.
int explosiveFor(int category)
{
    CBulletsManager* manager = bullets();
    return manager ? manager->GetExplosiveBulletCount(category) : 0;
}

// The shop's setting has no effect during a multiplayer game, where rounds are counted as usual.
bool infiniteAmmo()
{
    IShopServices* shop = IShopServices::Get();
    return shop && shop->IsInfiniteAmmo() && !MpManager::InMultiplayerGame();
}

bool shopRocketUnlocked()
{
    IShopServices* shop = IShopServices::Get();
    return shop && shop->IsItemUnlocked(CWeaponManager::kShopRocketItem, 0);
}

/// Shows or hides the whole weapon object (its scene node and components).
void show(CWeaponComponent* weapon, bool visible)
{
    if (CGameObject* object = weapon->GetOwner())
        object->SetVisible(visible);
    else
        weapon->SetVisible(visible);
}

void refreshSwitcher()
{
    if (IHudServices* hud = IHudServices::Get())
        hud->HudWeaponSwitcherUpdateInstantly();
}

int localPlayerIndex()
{
    return MpManager::Singleton ? MpManager::Singleton->m_localPlayerIndex : -1;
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
    // The write stands left of the && so that it still runs after an earlier failure; with the
    // operands swapped the first failure would skip the remaining counts.
    for (int count : m_ammo)
        ok = stream.WriteInt(count) && ok;
    return ok;
}

// All or nothing for the counts: a failure part way leaves an empty state, so a caller never sees
// weapons paired with only some of their rounds.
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

// Chooses the reserve rule in InitMPWeapons. It is independent of WeaponIsPrimaryMP: 9103 is
// premium and not primary, 9090 is premium and primary.
bool CWeaponManager::WeaponIsPremium(int id)
{
    switch (id)
    {
    case 5025:
    case 9090:
    case 9103:
    case 9120:
    case 9121:
    case 9147:
    case 9149:
    case 9153:
    case 9155:
    case 9156:
        return true;
    default:
        return false;
    }
}

// Decides which weapon a match pick-up pushes out. An id not listed counts as primary, so a new
// secondary weapon has to be added here or it would replace the player's primary.
bool CWeaponManager::WeaponIsPrimaryMP(int id)
{
    switch (id)
    {
    case 9053:
    case 9118:
    case 9156:
    case 5025:
    case 9102:
    case 9154:
    case 9103:
    case 9155:
        return false;
    default:
        return true;
    }
}

bool CWeaponManager::CurrentWeaponIsSniper() const
{
    return m_currentWeapon && m_currentWeapon->GetWeaponType() == CWeaponComponent::kWeaponTypeSniper;
}

bool CWeaponManager::NextWeaponIsSniper() const
{
    return m_nextWeapon && m_nextWeapon->GetWeaponType() == CWeaponComponent::kWeaponTypeSniper;
}

// The order of the fields is the format SaveLoad reads: the weapon count, an id and loaded rounds
// per weapon, the current weapon's type, then one reserve count per category. A change here needs
// the same change there, including its size check.
void CWeaponManager::SaveSave(CMemoryStream& stream) const
{
    stream.WriteInt(GetWeaponCount());
    for (CGameObject* object : m_weapons)
    {
        const CWeaponComponent* weapon = weaponOf(object);
        stream.WriteInt(weapon->GetWeaponID());
        // Explosive rounds are counted by their stock, which already holds the loaded ones.
        stream.WriteInt(explosiveFor(weapon->GetBulletCategory()) > 0 ? 0 : weapon->GetAmmo());
    }
    // The type is stored, not the list position, so the current weapon is found again even if a
    // weapon could not be recreated. With nothing in hand, -1 is written and loading falls back to
    // the first weapon.
    stream.WriteInt(m_currentWeapon ? m_currentWeapon->GetWeaponType() : -1);
    for (int count : m_reserveAmmo)
        stream.WriteInt(count);
}

// Works in two phases: everything is read into locals first, then the arsenal is cleared and
// rebuilt through PickUpWeapon. A return of false therefore means nothing was changed. Keep any
// new field's read above ClearAllWeapons.
bool CWeaponManager::SaveLoad(CMemoryStream& stream)
{
    // The whole block is read and checked before the arsenal changes, so a damaged one leaves the
    // level's starting arsenal in place.
    int count = 0;
    if (!stream.Read(count))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "arsenal checkpoint: cut off before its weapon count");
        return false;
    }
    const long long left = static_cast<long long>(stream.GetSize()) - stream.GetPos();
    constexpr long long kTailBytes = 4 * (1 + BULLET_CATEGORIES);
    // Each weapon takes 8 bytes and the tail 4 for the type plus 4 per category. The product is
    // computed in 64 bits because a damaged count such as 300000000 would overflow an int at
    // 2400000000. The check must precede the vector below, whose size comes straight from this
    // count.
    if (count < 0 || 8LL * count + kTailBytes > left)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "arsenal checkpoint: weapon count %d does not fit the block", count);
        return false;
    }
    std::vector<std::pair<int, int>> saved(static_cast<std::size_t>(count));
    for (auto& [id, loaded] : saved)
        if (!stream.Read(id) || !stream.Read(loaded))
            return false;
    int currentType = 0;
    int reserve[BULLET_CATEGORIES] = {};
    if (!stream.Read(currentType))
        return false;
    for (int& ammo : reserve)
        if (!stream.Read(ammo))
            return false;

    ClearAllWeapons();
    for (const auto& [id, loaded] : saved)
    {
        PickUpWeapon(id, false);
        // The rounds belong to the weapon just taken (a missing id takes nothing and gets none).
        CWeaponComponent* weapon = weaponOf(GetWeaponObjectFromID(id));
        if (!weapon)
            continue;
        if (explosiveFor(weapon->GetBulletCategory()) > 0)
        {
            if (int* ammo = Reserve(weapon->GetBulletCategory()))
                *ammo += loaded;
        }
        else
            weapon->SetAmmo(loaded);
    }
    // Taken after the saved weapons, and harmless when the checkpoint already held it:
    // PickUpWeapon refuses an id that is owned.
    if (shopRocketUnlocked())
        PickUpWeapon(kShopRocketWeaponId, false);

    CWeaponComponent* current = currentType >= 0 && currentType <= kHighestWeaponType
                                    ? GetWeaponComponentFromType(currentType)
                                    : nullptr;
    if (currentType < 0 || currentType > kHighestWeaponType)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "arsenal checkpoint: current weapon type %d unknown",
                                  currentType);
    // An unknown type, or one whose weapon could not be recreated, falls back to the first weapon
    // in the list; an empty list leaves null, which the calls below accept.
    m_currentWeapon = current ? current : GetWeaponComponent(0);
    m_nextWeapon = nullptr;
    ShowOnlyCurrent();
    AttachCurrentWeaponToPlayer();
    if (IHudServices* hud = IHudServices::Get())
    {
        hud->HudWeaponSwitcherUpdateInstantly();
        hud->HudWeaponSwitcherSwitchTo(GetCurrentWeaponID());
        hud->HudEnableSniperMode(CurrentWeaponIsSniper());
    }
    SyncPlayerAnimationGroup();
    // Must come last. Each PickUpWeapon above loads its new weapon from the reserve, so copying
    // the saved counts earlier would let those reloads eat into them.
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

// Null for a category outside the array. Callers take that as a weapon with no reserve, so the
// bounds check lives here and need not be repeated.
int* CWeaponManager::Reserve(int category)
{
    return category >= 0 && category < BULLET_CATEGORIES ? &m_reserveAmmo[category] : nullptr;
}

// Compares component pointers, so with no current weapon every weapon is hidden.
void CWeaponManager::ShowOnlyCurrent()
{
    for (CGameObject* object : m_weapons)
        show(weaponOf(object), weaponOf(object) == m_currentWeapon);
}

// For a weapon that was created but not taken. CreateLoadedWeapon has already filled its clip from
// the reserve, so deleting it without the first step would lose those rounds.
void CWeaponManager::Discard(CGameObject* object)
{
    RestoreLoadedAmmo(weaponOf(object));
    delete object;
}

// Sets the group only when it differs, so calling this each frame does not set the same group
// again. A player in the money bag's group is left there until something else changes it.
void CWeaponManager::SyncPlayerAnimationGroup()
{
    PlayerComponent* player = Player();
    if (!m_currentWeapon || !player || !player->animation)
        return;
    const int group = player->animation->weaponAnimGroup;
    if (group != m_currentWeapon->GetAnimationGroup() && group != kMoneyBagAnimGroup)
        player->animation->SetCurrentWeaponAnimationGroup(m_currentWeapon->GetAnimationGroup());
}

// Only the weapon in hand is updated; the shell and loop timers of the others stand still until
// they are drawn. The switch is handled before the reload, and the counts are clamped last so that
// they are not negative when the frame ends.
void CWeaponManager::Update(int ms)
{
    if (m_currentWeapon)
        m_currentWeapon->Update(ms);
    InitNodes();
    m_fireTimer += ms;
    UpdateTargeting();

    PlayerComponent* player = Player();
    // A request equal to the current weapon counts as done, which is how a finished or cancelled
    // switch stays quiet. A change already running blocks a new start, except while a shotgun pump
    // is pending.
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

    // An empty clip reloads by itself as long as rounds are left. Normally the reload is finished
    // from outside through ReloadCurrentWeapon; the timer is a fallback that fills the clip if
    // this has not happened in time, so a lost animation cannot leave the weapon empty.
    if (m_currentWeapon && m_currentWeapon->GetAmmo() <= 0 && GetNotLoadedAmmo() != 0)
    {
        if (!m_reloading)
            RequestReloadWeapon();
        m_reloadTimer += ms;
        const int grace = CurrentWeaponIsShotgun() ? kShotgunReloadGrace : kReloadGrace;
        // With a reload time of 2000 ms the clip is filled here once it has been empty for more
        // than 2000 ms plus the grace. The reload time is read anew each frame, so entering or
        // leaving bullet time moves the limit.
        if (m_reloadTimer > GetWeaponReloadTime() + grace)
        {
            m_reloading = false;
            if (player)
                player->reloadAnimRunning = false;
            // Also clears m_reloading. The timer goes back to 0 in the other branch on the next
            // frame, when the clip is no longer empty.
            ReloadCurrentWeapon(0);
        }
    }
    else
        m_reloadTimer = 0;

    // WeaponsCheat leaves its switcher refresh to the next frame through this flag, which is
    // cleared even when there is no HUD.
    if (m_cheatRefreshPending)
    {
        if (IHudServices* hud = IHudServices::Get())
        {
            hud->HudWeaponSwitcherSwitchTo(GetCurrentWeaponID());
            hud->HudWeaponSwitcherUpdateInstantly();
        }
        m_cheatRefreshPending = false;
    }

    if (!m_reloading)
        SyncPlayerAnimationGroup();

    if (m_currentWeapon && m_currentWeapon->clipAmmo < 0)
        m_currentWeapon->clipAmmo = 0;
    for (int& count : m_reserveAmmo)
        count = std::max(count, 0);
}

// In a multiplayer game this leaves the arsenal empty and InitMPWeapons fills it. Otherwise the
// weapons are created first and the rounds added second, since InitAmmo sizes its minimum and its
// reloads by the weapons already owned.
void CWeaponManager::OnLevelStart()
{
    m_unlimitedAmmoMode = false;
    ClearAllWeapons();
    // Zeroed after ClearAllWeapons because clearing puts the loaded rounds back into the reserve;
    // in the other order the old clips would carry over into the new level.
    for (int& count : m_reserveAmmo)
        count = 0;
    IHudServices* hud = IHudServices::Get();
    if (hud)
        hud->HudWeaponSwitcherInit(this);
    CLevel* level = CLevel::GetLevel();
    const CComponentLevelProperties* properties = level ? level->GetLevelProperties() : nullptr;
    if (!MpManager::InMultiplayerGame())
    {
        std::vector<int> ids = properties ? properties->m_startingWeapons : std::vector<int>();
        if (shopRocketUnlocked())
            ids.push_back(kShopRocketWeaponId);
        InitWeapons(ids);
        std::vector<std::pair<int, int>> ammo;
        if (const CContainerAmmo* start = properties ? properties->GetStartingAmmunition() : nullptr)
            for (const CContainerBulletCategory& category : start->m_categories)
                ammo.emplace_back(category.m_category, category.m_amount);
        InitAmmo(ammo);
        refreshSwitcher();
    }
    m_fireTimer = 0;
    ResetTargeting();
}

// Adds to what is owned and does not clear it. An id given twice is taken once, and of two ids
// with the same type the later one stays.
void CWeaponManager::InitWeapons(const std::vector<int>& ids)
{
    m_unlimitedAmmoMode = false;
    for (int id : ids)
        PickUpWeapon(id, false);
    // Tests the list, not the ids, so the fallback also covers ids for which no weapon could be
    // created. Its 20 rounds reach the reserve after it was loaded, and InitAmmo's reload then
    // moves them into the clip.
    if (m_weapons.empty() && !MpManager::InMultiplayerGame())
    {
        PickUpWeapon(kFallbackWeaponId, false);
        m_reserveAmmo[kFallbackCategory] += kFallbackRounds;
    }
    m_currentWeapon = GetWeaponComponent(0);
    m_nextWeapon = nullptr;
    ShowOnlyCurrent();
    AttachCurrentWeaponToPlayer();
    refreshSwitcher();
}

// Adds the given rounds, then outside multiplayer raises each owned weapon's category to at least
// two clips, then loads all weapons. With a clip of 30 and 45 rounds given, the reserve becomes 60
// and an empty clip takes 30 of them.
void CWeaponManager::InitAmmo(const std::vector<std::pair<int, int>>& ammo)
{
    for (const auto& [category, rounds] : ammo)
        if (int* reserve = Reserve(category))
            *reserve += rounds;
    if (!MpManager::InMultiplayerGame())
    {
        for (CGameObject* object : m_weapons)
        {
            CWeaponComponent* weapon = weaponOf(object);
            // A floor, not a sum: weapons with clips of 30 and 12 sharing one category are
            // guaranteed 60 rounds together, not 84.
            if (int* reserve = Reserve(weapon->GetBulletCategory()))
                *reserve = std::max(*reserve, 2 * weapon->GetClipSize());
        }
    }
    for (CGameObject* object : m_weapons)
        ReloadWeapon(weaponOf(object));
}

// Builds the two-weapon loadout from nothing: slot 0 primary, slot 1 secondary. The rounds are
// worked out from scratch after the pick-ups, so what the player carried before does not count.
void CWeaponManager::InitMPWeapons(bool fourClips, bool)
{
    m_unlimitedAmmoMode = false;
    ClearAllWeapons();
    IShopServices* shop = IShopServices::Get();
    const int defaults[2] = {kDefaultMpPrimary, kDefaultMpSecondary};
    for (int slot = 0; slot < 2; ++slot)
    {
        int id = shop ? shop->GetMpLoadoutWeapon(slot) : 0;
        // An empty slot gets its default, which is also written back to the shop so that the
        // stored loadout matches what is carried.
        if (id <= 0)
        {
            id = defaults[slot];
            if (shop)
                shop->SetMpLoadoutWeapon(slot, id);
        }
        PickUpWeapon(id, false);
    }
    IHudServices* hud = IHudServices::Get();
    if (hud)
    {
        hud->HudSniperZoomOut();
        hud->HudEnableSniperMode(false);
    }
    m_nextWeapon = nullptr;
    // AddWeapon keeps a freshly built list ascending by type, so the last entry is the weapon of
    // the higher type.
    m_currentWeapon = m_weapons.empty() ? nullptr : weaponOf(m_weapons.back());
    ShowOnlyCurrent();
    AttachCurrentWeaponToPlayer();

    // The pick-ups loaded the clips, so these are emptied before the reserve is zeroed. This drops
    // the ordinary rounds but hands premium ones back to the shop's count; zeroing first would
    // leave the returned rounds in the reserve.
    RestoreLoadedAmmoFromAllWeapons();
    for (int& count : m_reserveAmmo)
        count = 0;
    for (CGameObject* object : m_weapons)
    {
        CWeaponComponent* weapon = weaponOf(object);
        int* reserve = Reserve(weapon->GetBulletCategory());
        if (!reserve)
            continue;
        // A premium weapon's reserve only fills the gap between its stock and the smaller of its
        // clip size and 30. With a clip of 50 and 12 premium rounds it gets 30 - 12 = 18; with 40
        // premium rounds the difference is negative and becomes 0. An ordinary clip of 30 with
        // four clips gets 120, of which the reload below loads 30.
        if (WeaponIsPremium(weapon->GetWeaponID()))
            *reserve = std::max(0, std::min(weapon->GetClipSize(), kMpPremiumRounds) -
                                       premiumFor(weapon->GetWeaponID()));
        else
            *reserve = (fourClips ? 4 : 2) * weapon->GetClipSize();
    }
    for (CGameObject* object : m_weapons)
        ReloadWeapon(weaponOf(object));
    SyncPlayerAnimationGroup();
    if (MpManager::Singleton)
        MpManager::Singleton->MP_AddSwapWeaponMessage(localPlayerIndex(), GetCurrentWeaponID());
    if (hud)
    {
        hud->HudWeaponSwitcherUpdateInstantly();
        hud->HudEnableSniperMode(CurrentWeaponIsSniper());
    }
}

// The caller owns the result and must either put it into the list or pass it to Discard, because
// its clip has already been paid for from the reserve. Null when the library gives no object or
// one without a weapon; the latter is deleted here.
CGameObject* CWeaponManager::CreateLoadedWeapon(int id)
{
    CLevel* level = CLevel::GetLevel();
    CGameObjectManager* library = level ? level->GetGameObjectManager() : nullptr;
    CGameObject* object = library ? library->CreateObjectFromLibrary(id, nullptr, nullptr) : nullptr;
    CWeaponComponent* weapon = weaponOf(object);
    if (!weapon)
    {
        if (object)
            vitrel::os::Printer::logf(vitrel::ELL_WARNING, "weapon %d: library object has no weapon", id);
        delete object;
        return nullptr;
    }
    weapon->Init();
    ReloadWeapon(weapon);
    return object;
}

// Unlike PickUpWeapon, this replaces by side, primary or secondary, and not by type. The new
// weapon takes the old one's place in the list, so after a match pick-up the list need not be
// ordered by type and two weapons may share one.
bool CWeaponManager::PickUpWeaponMP(int id)
{
    if (GetWeaponObjectFromID(id))
        return false;
    CGameObject* object = CreateLoadedWeapon(id);
    if (!object)
        return false;
    CWeaponComponent* weapon = weaponOf(object);
    const bool primary = WeaponIsPrimaryMP(id);
    CGameObject* old = nullptr;
    for (CGameObject* owned : m_weapons)
        if (WeaponIsPrimaryMP(weaponOf(owned)->GetWeaponID()) == primary)
        {
            old = owned;
            break;
        }
    if (!old)
    {
        // Nothing on its side to give way: the weapon is not taken, its rounds go back.
        Discard(object);
        return false;
    }
    // ReplaceWeapon deletes the old weapon without touching its rounds, so they have to be
    // returned first.
    RestoreLoadedAmmo(weaponOf(old));
    ReplaceWeapon(old, object);
    IHudServices* hud = IHudServices::Get();
    // True only when the replaced weapon was in hand, since ReplaceWeapon moves m_currentWeapon in
    // that case alone. A swap in the other slot changes neither scope nor match message.
    if (m_currentWeapon == weapon)
    {
        if (hud && hud->HudIsSniperZoomed())
            hud->HudSniperZoomOut();
        if (hud)
            hud->HudEnableSniperMode(CurrentWeaponIsSniper());
        if (MpManager::Singleton)
            MpManager::Singleton->MP_AddSwapWeaponMessage(localPlayerIndex(), id);
    }
    refreshSwitcher();
    return true;
}

void CWeaponManager::WeaponsCheat()
{
    ClearAllWeapons();
    for (int id : kCheatWeapons)
        PickUpWeapon(id, false);
    // The pick-ups loaded their clips before these rounds existed, which is why all weapons are
    // reloaded once more afterwards.
    for (int& count : m_reserveAmmo)
        count += kCheatRounds;
    for (CGameObject* object : m_weapons)
        ReloadWeapon(weaponOf(object));
    m_currentWeapon = GetWeaponComponent(0);
    m_nextWeapon = nullptr;
    ShowOnlyCurrent();
    AttachCurrentWeaponToPlayer();
    m_cheatRefreshPending = true;
}

// Loaded rounds are folded into the reserve counts, so the snapshot holds totals: 12 in the clip
// and 48 in reserve are stored as 60. The arsenal itself is not changed.
CWeaponManager::WeaponsState CWeaponManager::GetCurrentWeaponsState() const
{
    WeaponsState state;
    std::copy(m_reserveAmmo, m_reserveAmmo + BULLET_CATEGORIES, state.m_ammo);
    for (CGameObject* object : m_weapons)
    {
        const CWeaponComponent* weapon = weaponOf(object);
        state.m_weaponIds.push_back(weapon->GetWeaponID());
        const int category = weapon->GetBulletCategory();
        if (category >= 0 && category < BULLET_CATEGORIES)
            state.m_ammo[category] += weapon->GetAmmo();
    }
    return state;
}

// Adds to the present arsenal. The weapons come first and load from the reserve as it stands; the
// snapshot's rounds are then added and stay in reserve until a later reload.
void CWeaponManager::AddWeaponsAndAmmoFromWeaponsState(const WeaponsState& state)
{
    for (int id : state.m_weaponIds)
        PickUpWeapon(id, false);
    for (int category = 0; category < BULLET_CATEGORIES; ++category)
        m_reserveAmmo[category] += state.m_ammo[category];
}

// The trophy service is given the new reserve total, not the number picked up. The clip is not
// touched; an empty one is refilled by Update.
void CWeaponManager::PickupAmmo(int category, int count)
{
    int* reserve = Reserve(category);
    if (!reserve)
        return;
    *reserve += count;
    if (ITrophyServices* trophies = ITrophyServices::Get())
        trophies->OnAmmoPickup(*reserve);
}

// Refuses an id already owned. A weapon of the same type gives way, and with dropOld it leaves its
// pickup object at the player's position. The new weapon is created and loaded first, so each
// later refusal has to go through Discard.
bool CWeaponManager::PickUpWeapon(int id, bool dropOld)
{
    if (GetWeaponObjectFromID(id))
        return false;
    CGameObject* object = CreateLoadedWeapon(id);
    if (!object)
        return false;
    CWeaponComponent* weapon = weaponOf(object);

    CGameObject* old = GetWeaponObjectFromType(weapon->GetWeaponType());
    if (old && dropOld)
    {
        const CComponentWeapon* settings = weaponOf(old)->GetWeaponTemplate();
        CLevel* level = CLevel::GetLevel();
        CGameObject* pickup =
            settings && level ? level->GetElementById(settings->m_pickupObject, true, true) : nullptr;
        if (!pickup)
        {
            // No pickup to leave behind: the new weapon is not taken and its rounds go back.
            Discard(object);
            return false;
        }
        pickup->Init(nullptr);
        // The dropped pickup carries no rounds because AddWeapon returns the old weapon's clip to
        // the reserve; leaving them in both places would count them twice.
        if (auto* pickable =
                dynamic_cast<CPickableComponent*>(pickup->GetComponent(CPickableComponent::kType)))
            pickable->SetAmmoLeft(0);
        if (m_playerObject)
            pickup->SetPosition(m_playerObject->GetPosition());
        // A whole number of degrees, 0 to 359.
        pickup->SetRotation(vitrel::core::vector3df(0.0f, 0.0f, static_cast<float>(random(0, 360))));
    }
    const bool taken = AddWeapon(object);
    refreshSwitcher();
    return taken;
}

// Puts the replacement into the old weapon's position without looking at its type, then deletes
// the old object. The caller must have restored the old clip beforehand. On false nothing has
// changed and the replacement still belongs to the caller.
bool CWeaponManager::ReplaceWeapon(CGameObject* old, CGameObject* replacement)
{
    auto at = std::find(m_weapons.begin(), m_weapons.end(), old);
    CWeaponComponent* weapon = weaponOf(replacement);
    if (at == m_weapons.end() || !weapon)
        return false;
    CWeaponComponent* oldWeapon = weaponOf(old);
    // The pointer moves to the replacement before the delete below, so it never refers to a
    // deleted weapon.
    if (m_currentWeapon == oldWeapon)
    {
        m_currentWeapon = weapon;
        show(weapon, true);
        AttachCurrentWeaponToPlayer();
    }
    else
        show(weapon, false);
    oldWeapon->StopPlayingShootSound(true);
    delete old;
    *at = replacement;
    // Cancels a pending switch, whose target may be the weapon just deleted. Update does nothing
    // when both pointers are equal.
    m_nextWeapon = m_currentWeapon;
    return true;
}

// Lends m_currentWeapon to the given weapon so that ReloadCurrentWeapon can do the work, then
// restores it. As a side effect m_reloading is cleared, even when the weapon in hand was the one
// reloading. Its looping fire sound is stopped before the exchange.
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

// Called every frame but works only while the right hand is unknown, so it retries until the
// player's model has the node. ClearAllWeapons resets the hand, which makes this run again for the
// next arsenal.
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

// Does nothing while the right hand is unknown. Right after ClearAllWeapons that is the case, so
// the calls made while rebuilding an arsenal attach nothing and InitNodes does it on a later
// frame.
void CWeaponManager::AttachCurrentWeaponToPlayer()
{
    CGameObject* object = m_currentWeapon ? m_currentWeapon->GetOwner() : nullptr;
    if (!object || !m_rightHandNode || !object->GetSceneNode())
        return;
    m_rightHandNode->addChild(object->GetSceneNode());
    if (m_currentWeapon->IsAkimbo() && m_leftHandNode && m_currentWeapon->leftWeaponNode)
        m_leftHandNode->addChild(m_currentWeapon->leftWeaponNode);
}

void CWeaponManager::ShowLeftWeapon(bool visible)
{
    if (m_currentWeapon && m_currentWeapon->IsAkimbo())
        m_currentWeapon->ShowLeftWeapon(visible);
}

// Takes ownership and inserts by ascending type: adding type 4 to 1, 3, 5 gives 1, 3, 4, 5. An
// owned weapon of the same type is emptied into the reserve and replaced in its position. The
// first weapon added to an empty hand becomes current; its visibility and node are left to the
// caller.
bool CWeaponManager::AddWeapon(CGameObject* object)
{
    CWeaponComponent* weapon = weaponOf(object);
    if (!weapon)
        return false;
    const int type = weapon->GetWeaponType();
    if (CGameObject* old = GetWeaponObjectFromType(type))
    {
        RestoreLoadedAmmo(weaponOf(old));
        return ReplaceWeapon(old, object);
    }
    if (m_weapons.empty() || weaponOf(m_weapons.back())->GetWeaponType() < type)
        m_weapons.push_back(object);
    else
    {
        auto at = m_weapons.begin();
        while (at != m_weapons.end() && weaponOf(*at)->GetWeaponType() <= type)
            ++at;
        m_weapons.insert(at, object);
    }
    if (!m_currentWeapon)
        m_currentWeapon = weapon;
    return true;
}

// Rounds are returned and sounds stopped while the objects still exist, and the pointers are
// cleared after the deletes. The reserve grows by the loaded rounds, so a caller wanting a clean
// start must zero it afterwards.
void CWeaponManager::ClearAllWeapons()
{
    RestoreLoadedAmmoFromAllWeapons();
    StopAllWeaponSounds();
    for (CGameObject* object : m_weapons)
    {
        show(weaponOf(object), false);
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
    return weaponOf(GetWeaponObjectFromType(type));
}

// Returns the first match, so of two weapons sharing a type only the earlier one in the list is
// reachable this way.
CGameObject* CWeaponManager::GetWeaponObjectFromType(int type) const
{
    for (CGameObject* object : m_weapons)
        if (weaponOf(object)->GetWeaponType() == type)
            return object;
    return nullptr;
}

CGameObject* CWeaponManager::GetWeaponObjectFromID(int id) const
{
    // The whole list is searched: a match pick-up can leave two weapons of one type.
    for (CGameObject* object : m_weapons)
        if (weaponOf(object)->GetWeaponID() == id)
            return object;
    return nullptr;
}

// One id per type in ascending order of type, whatever the list's order; a second weapon of the
// same type is left out.
std::vector<int> CWeaponManager::GetWeaponIDs() const
{
    std::vector<int> ids;
    for (int type = 1; type <= kHighestWeaponType; ++type)
        if (const CWeaponComponent* weapon = GetWeaponComponentFromType(type))
            ids.push_back(weapon->GetWeaponID());
    return ids;
}

// The icon name is the settings' m_name. It is empty unless the weapon is owned and has settings.
std::string CWeaponManager::GetWeaponFlashIconFromID(int id) const
{
    const CWeaponComponent* weapon = weaponOf(GetWeaponObjectFromID(id));
    const CComponentWeapon* settings = weapon ? weapon->GetWeaponTemplate() : nullptr;
    return settings ? std::string(settings->m_name.c_str()) : std::string();
}

int CWeaponManager::GetCurrentWeaponID() const
{
    return m_currentWeapon ? m_currentWeapon->GetWeaponID() : -1;
}

int CWeaponManager::GetCurrentWeaponIndex() const
{
    for (int i = 0; i < GetWeaponCount(); ++i)
        if (m_currentWeapon && GetWeaponComponent(i) == m_currentWeapon)
            return i;
    return -1;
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

// What a reload could still draw on; callers read 0 as nothing left. The cases go in order:
// infinite gives 999, an explosive stock of 50 with 12 loaded gives 38, and otherwise premium
// rounds and reserve are added, so 10 and 40 give 50.
int CWeaponManager::GetNotLoadedAmmo() const
{
    if (!m_currentWeapon)
        return 0;
    const int premium = premiumFor(m_currentWeapon->GetWeaponID());
    if (infiniteAmmo())
        return kInfiniteRounds;
    const int category = m_currentWeapon->GetBulletCategory();
    if (const int explosive = explosiveFor(category); explosive > 0)
        return explosive - m_currentWeapon->GetAmmo();
    return premium + GetNotLoadedAmmo(category);
}

int CWeaponManager::GetNotLoadedAmmo(int category) const
{
    return category >= 0 && category < BULLET_CATEGORIES ? m_reserveAmmo[category] : 0;
}

void CWeaponManager::SetNotLoadedAmmo(int category, int count)
{
    if (int* reserve = Reserve(category))
        *reserve = count;
}

void CWeaponManager::SetNotLoadedAmmo(int count)
{
    if (m_currentWeapon)
        SetNotLoadedAmmo(m_currentWeapon->GetBulletCategory(), count);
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
    return m_currentWeapon ? m_currentWeapon->GetReloadTime(IBulletTimeServices::IsActiveNow()) : 0;
}

float CWeaponManager::GetPlayerRunSpeedFactor() const
{
    return m_currentWeapon ? m_currentWeapon->GetRunSpeedFactor(IBulletTimeServices::IsActiveNow()) : 1.0f;
}

bool CWeaponManager::IsShooting() const
{
    return m_currentWeapon && m_currentWeapon->IsShooting();
}

// Fires with rounds in the clip, changes weapon when neither clip nor reserve has any, and
// otherwise asks for a reload. The fire interval is not tested here; a caller that paces its shots
// needs the fire timer and the rate.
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
    vitrel::core::line3df ray(aimRay.start, shotRay.end);
    CLevel* level = CLevel::GetLevel();
    // With a target the shot keeps the end that targeting put into shotRay; without one the camera
    // ray decides, since the muzzle and the camera see the world from different points.
    if (!HasCurrentTarget() && level)
    {
        // Nothing under the crosshair: the shot ends where the camera ray meets the world.
        CZonesManager* zones = level->GetZonesManager();
        vitrel::core::vector3df hit;
        if (level->CollisionCheck(cameraRay.start, zones ? zones->GetCurrentZone() : nullptr, cameraRay.end,
                                  hit))
            ray.end = hit;
    }
    vitrel::core::vector3df direction = ray.end - ray.start;
    // When start and end coincide there is no direction to normalise, and the ray shrinks to its
    // start point.
    if (direction.getLength() > 0.0f)
        direction.normalize();
    // The point found above only gives the direction; the ray is stretched or cut to a fixed
    // length, which differs for snipers, so the target's distance does not limit the shot.
    ray.end = ray.start + direction * (CurrentWeaponIsSniper() ? kSniperRayLength : kRayLength);

    m_currentWeapon->wielder = m_playerObject;
    m_currentWeapon->Shoot(ray, aimZone);
    // Read with the bullet-time state of this moment. At a rate of 100 ms and a timer of 130, 30
    // ms are kept and the next shot is due after 70 more.
    const int rate = m_currentWeapon->GetFireRate(IBulletTimeServices::IsActiveNow());
    // The cadence keeps what it ran past the interval, so a steady finger fires at the weapon's
    // rate; a weapon without an interval restarts it.
    m_fireTimer = rate > 0 ? m_fireTimer % rate : 0;
    if (const CComponentWeapon* settings = m_currentWeapon->GetWeaponTemplate())
        AddCrosshairKick(settings->m_values[2]);
}

void CWeaponManager::StopShooting(bool force)
{
    if (m_currentWeapon && m_currentWeapon->ShootSoundLoops())
        m_currentWeapon->StopPlayingShootSound(force);
}

// Forced, because callers may delete the weapons straight afterwards and no later Update would
// carry out a waiting stop.
void CWeaponManager::StopAllWeaponSounds()
{
    for (CGameObject* object : m_weapons)
        if (CWeaponComponent* weapon = weaponOf(object); weapon->ShootSoundLoops())
            weapon->StopPlayingShootSound(true);
}

// Starts the animation and the sound only; the rounds move when ReloadCurrentWeapon is called, and
// m_reloading marks the time between. A repeated request asks for the animation again but does not
// repeat the sound. A full clip or an empty supply is refused.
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

// Moves rounds into the current clip, from the explosive stock, or from premium rounds first and
// the reserve second. Zero rounds means fill the clip. It also ends the reloading state, even when
// no round could be moved.
void CWeaponManager::ReloadCurrentWeapon(int rounds)
{
    m_reloading = false;
    if (!m_currentWeapon)
        return;
    CWeaponComponent& weapon = *m_currentWeapon;
    const int clipSize = GetClipSize();
    const int clip = weapon.GetAmmo();
    int need = clipSize - clip;
    // A partial load is taken only when it fits: with 5 of 8 loaded, a request for 1 adds 1, while
    // a request for 4 would make 9 and fills the remaining 3 instead.
    if (rounds != 0 && clip + rounds <= clipSize)
        need = rounds;
    const int category = weapon.GetBulletCategory();
    const int explosive = explosiveFor(category);
    const int premium = premiumFor(weapon.GetWeaponID());

    if (infiniteAmmo())
    {
        weapon.SetAmmo(rounds != 0 ? rounds : clipSize);
        return;
    }
    if (explosive > 0)
    {
        // The explosive stock counts the loaded rounds too, so a clip holding more than the stock
        // is cut down to it (the stock is above 0 here, so the clip never goes negative).
        need = std::min(need, explosive - clip);
        weapon.SetAmmo(clip + need);
        return;
    }
    // Premium rounds are only drawn for a clip that has room; an ordinary clip holding more than
    // its size gives the excess back to the reserve.
    if (premium > 0 && need <= 0)
        return;
    // A category outside 0..9 has no reserve: it gives nothing.
    int* reserve = Reserve(category);
    int held = reserve ? *reserve : 0;
    const int take = premium > 0 ? std::min(premium, need) : 0;
    // With 5 premium rounds, a need of 20 and 40 in reserve, 5 come from premium and 15 from here,
    // leaving 25. A negative need works too: 35 rounds in a clip of 30 make it -5, and the reserve
    // gains 5.
    held -= need - take;
    int shortfall = 0;
    // What the reserve cannot cover is taken off the load: needing 20 with 12 held leaves a
    // shortfall of 8, so a clip of 10 ends at 22 and the reserve at 0.
    if (held < 0)
    {
        shortfall = -held;
        held = 0;
    }
    if (reserve)
        *reserve = held;
    weapon.SetAmmo(clip + need - shortfall);
    if (premium > 0)
    {
        weapon.SetPremiumAmmo(take);
        if (CBulletsManager* manager = bullets())
            manager->UsePremiumAmmoForWeapon(weapon.GetWeaponID(), take);
    }
}

// Undoes a load: of 30 rounds with 10 premium, 20 go to the reserve and the 10 are returned to the
// shop as a negative use. Explosive categories are skipped because their stock never gave up the
// loaded rounds; there the clip keeps its count.
void CWeaponManager::RestoreLoadedAmmo(CWeaponComponent* weapon)
{
    if (!weapon)
        return;
    const int category = weapon->GetBulletCategory();
    if (explosiveFor(category) > 0)
        return;
    if (int* reserve = Reserve(category))
        *reserve += weapon->GetAmmo() - weapon->GetPremiumAmmo();
    if (CBulletsManager* manager = bullets())
        manager->UsePremiumAmmoForWeapon(weapon->GetWeaponID(), -weapon->GetPremiumAmmo());
    // Emptying the clip makes a second call add nothing, so a weapon may pass through more than
    // one restoring step before it is deleted.
    weapon->SetAmmo(0);
    weapon->SetPremiumAmmo(0);
}

void CWeaponManager::RestoreLoadedAmmoFromAllWeapons()
{
    for (CGameObject* object : m_weapons)
        RestoreLoadedAmmo(weaponOf(object));
}

void CWeaponManager::PlayPumpSound()
{
    if (m_currentWeapon)
        m_currentWeapon->PlayPumpSound();
}

// Only records the wish; Update starts the change and SwitchWeapon completes it. During a dive the
// request is dropped and the switcher redrawn. An id that is not owned gives null, which also
// withdraws an earlier request.
void CWeaponManager::RequestSwitchWeapon(int id)
{
    PlayerComponent* player = Player();
    if (player && player->state == PlayerComponent::PLAYER_STATE_DIVE)
    {
        refreshSwitcher();
        return;
    }
    m_nextWeapon = weaponOf(GetWeaponObjectFromID(id));
    IHudServices* hud = IHudServices::Get();
    if (CurrentWeaponIsSniper() && m_playerObject && !(hud && hud->HudIsSniperZoomed()))
        m_playerObject->SetVisible(true);
}

void CWeaponManager::RequestSwitchWeaponToType(int type)
{
    if (CWeaponComponent* weapon = GetWeaponComponentFromType(type))
        RequestSwitchWeapon(weapon->GetWeaponID());
}

// m_nextWeapon is kept, and since it now equals the current weapon, Update sees no further change
// to start.
void CWeaponManager::SwitchWeapon()
{
    if (m_nextWeapon)
        ChangeCurrentWeapon(m_nextWeapon);
}

// The old weapon is hidden, silenced and zoomed out before the pointer moves, because
// CurrentWeaponIsSniper has to judge the old one. The new weapon is attached before it is shown.
// Null puts the weapon away and leaves the hand empty.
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
    {
        hud->HudWeaponSwitcherSwitchTo(weapon->GetWeaponID());
        hud->HudEnableSniperMode(weapon->GetWeaponType() == CWeaponComponent::kWeaponTypeSniper);
    }
    AttachCurrentWeaponToPlayer();
    show(weapon, true);
}

// Looks upwards from the current type for a weapon with loaded or reserve rounds, then from type 1
// for the first one owned, loaded or not. With type 3 in hand, an empty type 5 is passed over and
// type 1 is chosen. During a dive true is returned although no switch is requested.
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
    // Withdraws the registration only if it is still this object, so another implementation set in
    // the meantime stays in place.
    ~CWeaponServices() override
    {
        if (IWeaponServices::Get() == this)
            IWeaponServices::Set(nullptr);
    }

    bool HasCurrentWeapon() override { return weapon() != nullptr; }
    int GetCurrentWeaponType() override { return arsenal() ? arsenal()->GetCurrentWeaponType() : -1; }
    int GetCurrentWeaponID() override { return arsenal() ? arsenal()->GetCurrentWeaponID() : -1; }
    // Gives 0 without a weapon or settings, where GetCurrentWeaponType gives -1.
    int GetCurrentWeaponKind() override
    {
        const CWeaponComponent* current = weapon();
        const CComponentWeapon* settings = current ? current->GetWeaponTemplate() : nullptr;
        return settings ? settings->m_weaponType : 0;
    }
    bool CurrentWeaponIsShotgun() override { return arsenal() && arsenal()->CurrentWeaponIsShotgun(); }
    bool CurrentWeaponIsSniper() override { return arsenal() && arsenal()->CurrentWeaponIsSniper(); }
    bool CurrentWeaponIsAkimbo() override { return weapon() && weapon()->IsAkimbo(); }
    // Without a weapon the answer is the right hand, the same as a new weapon's starting state.
    bool CurrentWeaponRightHand() override { return !weapon() || weapon()->IsRightHandNext(); }
    int GetWeaponAnimationGroup() override { return arsenal() ? arsenal()->GetWeaponAnimationGroup() : 0; }
    int GetLoadedAmmo() override { return arsenal() ? arsenal()->GetLoadedAmmo() : 0; }
    int GetNotLoadedAmmo() override { return arsenal() ? arsenal()->GetNotLoadedAmmo() : 0; }
    int GetClipSize() override { return arsenal() ? arsenal()->GetClipSize() : 0; }
    int GetCurrentWeaponFireRate(bool bulletTime) override
    {
        return arsenal() ? arsenal()->GetCurrentWeaponFireRate(bulletTime) : 0;
    }
    // This is the manager's fire timer, not the weapon's own sinceLastShot. After a shot it keeps
    // the remainder past the interval, so it can start above 0.
    int GetTimeSinceLastShot() override { return arsenal() ? arsenal()->GetFireTimer() : 0; }
    // No operation of the weapon manager sets a shooting lock: the player's trigger is never held
    // back by it.
    bool IsShootingLocked() override { return false; }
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
    void InitMPWeapons(bool fourClips, bool unused) override
    {
        if (CWeaponManager* weapons = arsenal())
            weapons->InitMPWeapons(fourClips, unused);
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
    // Looked up on every call and not stored, because the manager belongs to the level and changes
    // with it. Without a level it is null, and the calls above then do nothing or return their
    // defaults.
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

// Hands out the one static object, which the caller must not delete. It does not register it with
// IWeaponServices.
IWeaponServices* COMBAT_GetWeaponServices()
{
    return &s_weaponServices;
}
