#include "app/MpGameServices.h"

#include "game/actors/RemotePlayerComponent.h"
#include "game/combat/CArmorManager.h"
#include "game/level/CLevel.h"
#include "game/mp/IMpGameServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IWieldedWeapon.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"

namespace
{

constexpr int kRemotePlayerComponent = 34;
constexpr int kDesaturatePostEffect = 6;
constexpr float kWaitingDesaturation = 0.5f;

CTrophyManager* trophies()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

CUpgradesManager* upgrades()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
}

CArmorManager* localArmor()
{
    CUpgradesManager* manager = upgrades();
    return manager ? manager->GetArmorManager() : nullptr;
}

RemotePlayerComponent* avatarOf(CGameObject* object)
{
    return object ? static_cast<RemotePlayerComponent*>(object->GetComponent(kRemotePlayerComponent))
                  : nullptr;
}

/// The match manager's calls into the game above it: armour, achievements, rewards, avatars, the
/// HUD and the level's post effects.
class MpGameServices : public IMpGameServices
{
public:
    CArmorManager* CreateArmorManager() override { return new CArmorManager(); }
    void DeleteArmorManager(CArmorManager* armor) override { delete armor; }

    void OnXpGained(int experience) override
    {
        if (CTrophyManager* t = trophies())
            t->OnXpGained(experience);
    }
    void OnMpKill(bool headshot) override
    {
        if (CTrophyManager* t = trophies())
            t->OnMpKill(headshot);
    }
    void OnMpDeath() override
    {
        if (CTrophyManager* t = trophies())
            t->OnMpDeath();
    }
    void GiveRewardKill(bool deathCamera, bool multiplayer) override
    {
        if (CUpgradesManager* u = upgrades())
            u->GiveRewardKill(deathCamera, multiplayer);
    }
    void AvatarDie(CGameObject* object, int animation) override
    {
        if (RemotePlayerComponent* avatar = avatarOf(object))
            avatar->Die(animation);
    }
    void ShowArmorEquipped(int kind) override
    {
        if (IHudServices* hud = IHudServices::Get())
            hud->OnArmorEquipped(kind);
    }
    void StopShootingSound(CGameObject* object) override
    {
        if (RemotePlayerComponent* avatar = avatarOf(object))
            if (IWieldedWeapon* weapon = avatar->GetWeaponComponent())
                weapon->StopHolderShootSound(true);
    }
    void StartWaitingPostEffect() override
    {
        if (CLevel* level = CLevel::GetLevel())
        {
            level->StartPostEffect(kDesaturatePostEffect);
            level->SetEffectDesaturateParams(kWaitingDesaturation);
        }
    }
    void StopPostEffect() override
    {
        if (CLevel* level = CLevel::GetLevel())
            level->StopPostEffect(false, -1);
    }
    int GetProfileActiveSkill() override { return MpProfile::Singleton ? MpProfile::Singleton->m_iSkill : 0; }
    bool LocalOwnsArmor(int kind) override
    {
        CArmorManager* armor = localArmor();
        return armor && armor->GetArmorCount(kind) > 0;
    }
    void SwitchOffLocalArmor() override
    {
        if (CArmorManager* armor = localArmor())
        {
            armor->SetArmorAmount(0.0f);
            armor->SetActiveArmorType(CArmorManager::ARMOR_NONE);
        }
    }
};

} // namespace

void APP_InstallMpGameServices()
{
    static MpGameServices services;
    IMpGameServices::Set(&services);
}
