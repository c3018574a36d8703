/*
 * Answers the health component's questions and passes its reports on to the settings, the saved
 * progress, the level, the player and bullet time. Nothing is cached: each answer is looked up
 * again at the moment of the call, so it follows a change of level or player. Where a singleton,
 * the level or the player is absent, a question gets a fixed answer and a report is dropped. The
 * class has no data of its own, so one instance serves every caller.
 */
#include "app/HealthServices.h"

#include "game/actors/CItemsDroppableComponent.h"
#include "game/actors/CMeleeCombatComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IEnemySounds.h"
#include "game/objects/IHealthServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/Menus.h"

namespace
{

// The id under which the player's component is found. player() also casts the result, so a
// component of another class under this id reads as no player.
constexpr int kPlayerComponentId = 33;

// The trophy manager hangs on the saved progress; before that exists this gives null and the
// reports below are dropped.
CTrophyManager* trophies()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

/// The local player's armour of the saved progress, or null.
CArmorManager* armour()
{
    CUpgradesManager* upgrades =
        CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
    return upgrades ? upgrades->GetArmorManager() : nullptr;
}

// Null as soon as one link is missing: no current level, a level without a player, or a player
// object without the component.
PlayerComponent* player()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* object = level ? level->GetPlayer() : nullptr;
    return object ? dynamic_cast<PlayerComponent*>(object->GetComponent(kPlayerComponentId)) : nullptr;
}

class HealthServices : public IHealthServices
{
public:
    int GetDifficulty() override
    {
        return CGameSettings::Singleton ? CGameSettings::Singleton->m_iDifficulty : 0;
    }
    bool IsGodMode() override { return CGameSettings::Singleton && CGameSettings::Singleton->m_bGodMode; }
    bool IsGoreMode() override { return CGameSettings::Singleton && CGameSettings::Singleton->m_bGoreMode; }
    bool IsKillCameraOn() override
    {
        // Without settings the kill camera counts as on, while god mode and gore mode read as off.
        return !CGameSettings::Singleton || CGameSettings::Singleton->m_bKillCam;
    }
    bool IsMultiplayer() override { return MpManager::InMultiplayerGame(); }
    bool IsArmorActive() override
    {
        CArmorManager* worn = armour();
        return worn && worn->IsArmorActive();
    }
    // Takes no object: the amount comes off the local player's saved armour, so the caller has to
    // make sure that this player is the one who was hit.
    void DecreaseArmor(float amount) override
    {
        if (CArmorManager* worn = armour())
            worn->DecreaseArmor(amount);
    }
    void OnBulletDamage() override
    {
        if (CTrophyManager* achievements = trophies())
            achievements->OnBulletDamage();
    }
    void OnHit() override
    {
        if (CTrophyManager* achievements = trophies())
            achievements->OnHit();
    }
    void OnDodgeBullet() override
    {
        if (CTrophyManager* achievements = trophies())
            achievements->OnDodgeBullet();
    }
    void OnSpKill(bool headShot, bool heavyMelee, int weaponId) override
    {
        if (CTrophyManager* achievements = trophies())
            achievements->OnSpKill(headShot, heavyMelee, weaponId);
    }
    // This switch belongs to the level, while the armed switch further down belongs to the player,
    // so one can be on while the other is off.
    bool IsDeathCameraEnabled() override
    {
        CLevel* level = CLevel::GetLevel();
        return level && level->GetDeathCam();
    }
    bool IsSniperZoom() override
    {
        CLevel* level = CLevel::GetLevel();
        return level && level->IsSniperZoomed();
    }
    bool IsWatchingCinematic() override
    {
        PlayerComponent* component = player();
        return component && component->IsWatchingCinematic();
    }
    bool IsPlayerSpecialJump() override
    {
        PlayerComponent* component = player();
        return component && component->state == PlayerComponent::PLAYER_STATE_SPECIAL_JUMP;
    }
    // Each level's player starts armed; without a player the switch reads as it starts.
    bool IsDeathCameraArmed() override
    {
        PlayerComponent* component = player();
        return !component || component->deathCameraArmed;
    }
    // Without a player the value is lost, and IsDeathCameraArmed goes on answering true.
    void SetDeathCameraArmed(bool armed) override
    {
        if (PlayerComponent* component = player())
            component->deathCameraArmed = armed;
    }
    void StartDeathCamera(CGameObject* victim) override
    {
        CLevel* level = CLevel::GetLevel();
        // The condition yields null both without a level and with a level that has no camera yet;
        // the death shot is then left out and nothing is queued for later.
        if (CGameCamera* camera = level ? level->GetGameCamera() : nullptr)
            camera->StartDeathCamera(victim);
    }
    bool IsBulletTimeActive() override
    {
        return CBulletTime::Singleton && CBulletTime::Singleton->IsActive();
    }
    // Reads 0 when there is no bullet time, so a caller that works out a share of the maximum must
    // allow for zero.
    int GetBulletTimeMaximumCharge() override
    {
        return CBulletTime::Singleton ? CBulletTime::Singleton->GetMaximumCharge() : 0;
    }
    void AddBulletTimeCharge(int charge) override
    {
        if (CBulletTime::Singleton)
            CBulletTime::Singleton->AddCharge(charge);
    }
    void GiveRewardKill(bool deathCamera, bool multiplayer) override
    {
        if (CGameProgress::Singleton)
            CGameProgress::Singleton->GetUpgradesManager()->GiveRewardKill(deathCamera, multiplayer);
    }
    void OnArmorHit() override { Menus::OnArmorHit(); }
    /// How many enemies hold the player as their target.
    int GetTargetedByCount() override
    {
        PlayerComponent* local = player();
        return local ? local->GetTargetedByCount() : 0;
    }
    /// The object's own targetable component calls it a friend.
    bool IsFriendly(CGameObject* object) override
    {
        // A null object and an object without the component both end as null here, and so count as
        // not friendly.
        const auto* targetable =
            object
                ? dynamic_cast<const CTargetableComponent*>(object->GetComponent(CTargetableComponent::kType))
                : nullptr;
        return targetable && targetable->IsFriendly();
    }
    /// A fight of the object's melee combat component is under way.
    bool IsMeleeKill(CGameObject* object) override
    {
        const auto* melee = object ? dynamic_cast<const CMeleeCombatComponent*>(
                                         object->GetComponent(CMeleeCombatComponent::kType))
                                   : nullptr;
        // Every state except STATE_NONE counts, so the answer is true from the start of the fight
        // to its end and not just at the killing blow.
        return melee && melee->state != CMeleeCombatComponent::STATE_NONE;
    }
    void OnPooledSoldierDied(CGameObject* object) override
    {
        // Only spawned enemies come from the level's pools; placed soldiers never counted.
        CLevel* level = CLevel::GetLevel();
        // Each call takes one off the level's count, so it must come once per death; a second call
        // for the same soldier would count that soldier twice.
        if (level && object && object->GetPool() != nullptr)
            level->SetSpawnedEnemies(level->GetSpawnedEnemies() - 1);
    }
    void DropBloodDecal(CGameObject* object) override
    {
        // The soldier component is read from the object's own field instead of being looked up by
        // id. The cast gives null for an empty field or another class, and then no decal is
        // dropped.
        if (auto* soldier =
                object ? dynamic_cast<CSoldierAIComponent*>(object->m_soldierAIComponent) : nullptr)
            soldier->DropBloodDecal();
    }
    void DropBloodStain(CGameObject* object) override
    {
        if (auto* soldier =
                object ? dynamic_cast<CSoldierAIComponent*>(object->m_soldierAIComponent) : nullptr)
            soldier->DropBloodStain();
    }
    void DropItems(CGameObject* object) override { CItemsDroppableComponent::DropItemsOf(object); }
    // The cries come from the object's enemy sounds component, when it has one.
    void PlayHurtSound(CGameObject* object) override
    {
        if (const IEnemySounds* voice = VoiceOf(object))
            voice->PlayHurtSound();
    }
    void PlayDieSound(CGameObject* object) override
    {
        if (const IEnemySounds* voice = VoiceOf(object))
            voice->PlayDieSound();
    }

private:
    static constexpr int kEnemySoundsComponent = 46;
    // Looks the component up by id but casts it to the interface, so the class behind it does not
    // matter. A null object or one without a voice gives null, and both callers then stay silent.
    static const IEnemySounds* VoiceOf(CGameObject* object)
    {
        return object ? dynamic_cast<const IEnemySounds*>(object->GetComponent(kEnemySoundsComponent))
                      : nullptr;
    }
};

} // namespace

void APP_InstallHealthServices()
{
    // Static, so the address given to Set stays valid until the program exits; calling the
    // function again installs the same object.
    static HealthServices services;
    IHealthServices::Set(&services);
}
