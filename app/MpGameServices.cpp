/*
 * Carries out the match code's requests on the level, the player objects, the HUD, the progress
 * data and the voices. The service object has no data members: its methods look up their targets
 * through singletons and the current level at the time of the call. When a target is missing, they
 * do nothing or give a neutral answer such as null, 0 or -1. A player object is treated as an
 * avatar or as the local player according to the component it carries. APP_InstallMpGameServices
 * has to run before these calls can be reached through IMpGameServices.
 */
#include "app/MpGameServices.h"

#include "game/actors/PlayerBaseComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/actors/RemotePlayerComponent.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CPickableComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/sound/EnemySoundsManager.h"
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

// Passed to GetComponent by avatarOf, which casts the result without a run-time check, so this
// number must stay the one RemotePlayerComponent is registered under. The same holds for
// kPlayerComponent and playerOf.
constexpr int kRemotePlayerComponent = 34;
constexpr int kDesaturatePostEffect = 6;
constexpr float kWaitingDesaturation = 0.5f;

CTrophyManager* trophies()
{
    // Null until the progress object exists; the achievement calls below then drop the event.
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

CUpgradesManager* upgrades()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
}

CArmorManager* localArmor()
{
    // The local player's armour hangs off the upgrades manager, so it is reachable only while the
    // progress object and that manager both exist.
    CUpgradesManager* manager = upgrades();
    return manager ? manager->GetArmorManager() : nullptr;
}

RemotePlayerComponent* avatarOf(CGameObject* object)
{
    // Null for a null object as well as for one without the component, which lets callers pass
    // objects on unchecked.
    return object ? static_cast<RemotePlayerComponent*>(object->GetComponent(kRemotePlayerComponent))
                  : nullptr;
}

constexpr int kPlayerComponent = 33;

PlayerComponent* playerOf(CGameObject* object)
{
    return object ? static_cast<PlayerComponent*>(object->GetComponent(kPlayerComponent)) : nullptr;
}

CZonesManager* zones()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetZonesManager() : nullptr;
}

/// The armour of player index `player`: the local armour for the local player, else the
/// participant's own armour manager.
CArmorManager* armorOf(int player)
{
    MpManager* mp = MpManager::Singleton;
    if (mp == nullptr)
        return nullptr;
    // Tested before the participant lookup, so the armour of the local player's own match record
    // is never the one returned here.
    if (player == mp->m_localPlayerIndex)
        return localArmor();
    // An index with no participant gives null, which the armour calls below treat as having no
    // armour.
    const MpPlayer* record = mp->GetMpPlayerByIndex(player);
    return record ? record->m_armor : nullptr;
}

/// The voice group of a player's character: the level's group for the avatar's or the local
/// player's voice index.
int voiceOf(CGameObject* object)
{
    // Row 0 stays in force for a null object and for one that carries neither player component.
    int row = 0;
    if (RemotePlayerComponent* avatar = avatarOf(object))
        row = avatar->voiceIndex;
    else if (PlayerComponent* player = playerOf(object))
        row = player->voiceIndex;
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetVoiceGroup(row) : 0;
}

/// The speaker an avatar's talk lines are recorded under (its player index); -1, no speaker, for
/// any other object.
int speakerOf(CGameObject* object)
{
    RemotePlayerComponent* avatar = avatarOf(object);
    return avatar ? avatar->playerIndex : -1;
}

/// The match manager's calls into the game above it: armour, achievements, rewards, avatars, the
/// HUD and the level's post effects.
class MpGameServices : public IMpGameServices
{
public:
    // The caller owns the new manager and gives it back through DeleteArmorManager, which keeps
    // new and delete on the same side of the interface.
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
        // Two conditions have to hold, an avatar and a weapon in its hands; an object without the
        // avatar component is left alone.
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
    // With no profile loaded the answer is 0, which a caller can't tell from a stored skill of 0.
    int GetProfileActiveSkill() override { return MpProfile::Singleton ? MpProfile::Singleton->m_iSkill : 0; }
    bool LocalOwnsArmor(int kind) override
    {
        CArmorManager* armor = localArmor();
        // Owning means a count above zero for that kind; whether the armour is being worn plays no
        // part.
        return armor && armor->GetArmorCount(kind) > 0;
    }
    // Messages, positions and clock sync.
    IZone* GetZoneByIndex(int index) override
    {
        CZonesManager* manager = zones();
        return manager ? manager->GetZoneFromIndex(index) : nullptr;
    }
    int GetZoneIndex(const IZone* zone) override
    {
        // The inverse of GetZoneByIndex: the zone's id is turned back into its index in the
        // manager. A null zone or a missing manager gives -1.
        CZonesManager* manager = zones();
        return manager && zone ? manager->FindZoneIndex(zone->GetZoneId()) : -1;
    }
    CGameObject* FindObjectById(int id) override
    {
        CLevel* level = CLevel::GetLevel();
        return level ? level->FindObject(id) : nullptr;
    }
    CGameObject* CreateReplicatedObject(int templateId, int& replicatedId, int zoneIndex,
                                        const vitrel::core::vector3d<float>& position) override
    {
        CLevel* level = CLevel::GetLevel();
        CZonesManager* manager = zones();
        CZone* zone = manager ? manager->GetZoneFromIndex(zoneIndex) : nullptr;
        // Checked before the object is fetched, so a missing zone never leaves behind an object
        // that has nowhere to go.
        if (level == nullptr || zone == nullptr)
            return nullptr;
        CGameObject* object = level->GetElementById(templateId, false, false);
        if (object == nullptr)
            return nullptr;
        // Init comes first because it places the object in its zone; the shared id and the
        // position are then applied to the initialised object.
        object->Init(zone);
        // The server names the object for everybody; a client takes the name it was sent.
        if (replicatedId == -1)
            replicatedId = level->AddReplicatedObject();
        // On the -1 path replicatedId has just been overwritten, so the caller receives through
        // the reference the same id that the object gets here.
        object->SetId(replicatedId);
        object->SetPosition(position);
        // Init has already put the object into the zone (SetZone): adding it again would list it
        // twice, updating it twice a frame and keeping it listed after its one removal.
        return object;
    }
    int GetReplicatedObjectCount() override
    {
        CLevel* level = CLevel::GetLevel();
        return level ? static_cast<int>(level->GetReplicatedObjects().size()) : 0;
    }
    bool GetReplicatedObject(int i, int& templateId, int& replicatedId, int& zoneIndex,
                             vitrel::core::vector3d<float>& position) override
    {
        CLevel* level = CLevel::GetLevel();
        // Rejects indexes outside 0 to count - 1, which also keeps the subtraction below from
        // wrapping round on an empty queue.
        if (level == nullptr || i < 0 || i >= GetReplicatedObjectCount())
            return false;
        // The queue holds the newest first: index 0 is the oldest registration.
        const auto& queue = level->GetReplicatedObjects();
        // With five entries, i = 0 reads queue[4] and i = 4 reads queue[0].
        const int id = queue[queue.size() - 1 - static_cast<std::size_t>(i)].id;
        // A registration can outlast its object. The method then returns false with the output
        // arguments untouched, so a caller walking the indexes should skip that entry and go on.
        CGameObject* object = level->FindObject(id);
        if (object == nullptr)
            return false;
        templateId = object->GetTemplateId();
        replicatedId = id;
        zoneIndex = GetZoneIndex(object->GetZone());
        position = object->GetPosition();
        return true;
    }
    int GetRandomSpawnPoint(int team) override
    {
        CLevel* level = CLevel::GetLevel();
        return level ? level->GetRandomSpawnPoint(team, false) : -1;
    }
    void TakePickup(CGameObject* item, bool local) override
    {
        // An item that is null or has no pickable component is ignored, so a message about a
        // pickup that can't be found does no harm.
        auto* pickable =
            item ? static_cast<CPickableComponent*>(item->GetComponent(CPickableComponent::kType)) : nullptr;
        if (pickable == nullptr)
            return;
        // The local player takes the weapon (which removes the pickup); anybody else's pickup
        // only leaves the level.
        if (!local || !pickable->ForcePickupAsWeapon())
            pickable->Remove();
    }
    void Respawn(CGameObject* object, int spawnPoint, bool local) override
    {
        // The local player and the avatars carry different component types, so the two cases are
        // handled apart and the local one returns early.
        if (local)
        {
            if (PlayerComponent* player = playerOf(object))
            {
                // Respawn takes no argument, so the chosen spawn point has to be stored in the
                // component before the call.
                player->mpSpawnPointId = spawnPoint;
                player->Respawn();
            }
            else if (CLevel* level = CLevel::GetLevel())
            {
                // Reached when the object is null or has no player component: nobody is respawned,
                // but the view still goes back to the player camera.
                if (CGameCamera* camera = level->GetGameCamera())
                    camera->SwitchToPlayerCamera();
            }
            return;
        }
        if (RemotePlayerComponent* avatar = avatarOf(object))
        {
            avatar->spawnPointId = spawnPoint;
            avatar->Respawn();
        }
    }
    void AvatarSwapWeapon(CGameObject* object, int weaponId) override
    {
        if (RemotePlayerComponent* avatar = avatarOf(object))
            avatar->SwapWeapon(weaponId);
    }
    void AvatarChangeWeapon(CGameObject* object) override
    {
        if (RemotePlayerComponent* avatar = avatarOf(object))
            avatar->ChangeWeapon();
    }
    void AvatarReload(CGameObject* object) override
    {
        if (RemotePlayerComponent* avatar = avatarOf(object))
            avatar->ReloadWeapon();
    }
    void AvatarStartJump(CGameObject* object, float x, float y) override
    {
        vitrel::core::vector2d<float> drag(x, y);
        if (RemotePlayerComponent* avatar = avatarOf(object))
            avatar->StartJumpShoot(drag);
    }
    int GetCurrentWeaponId(CGameObject* object) override
    {
        // Avatars answer from their own component. The local player's weapon comes from the
        // level's weapon manager, which is asked only when the object is the level's current
        // player; anything else gives -1.
        if (RemotePlayerComponent* avatar = avatarOf(object))
            return avatar->GetCurrentWeaponId();
        CLevel* level = CLevel::GetLevel();
        if (object != nullptr && level != nullptr && object == level->GetPlayer())
            if (const CWeaponManager* arsenal = level->GetWeaponManager())
                return arsenal->GetCurrentWeaponID();
        return -1;
    }
    void AvatarLaunchBullet(CGameObject* shooter, const vitrel::core::vector3d<float>& start,
                            const vitrel::core::vector3d<float>& end, bool explosive, int collisionType,
                            int shotTime) override
    {
        RemotePlayerComponent* avatar = avatarOf(shooter);
        if (avatar == nullptr)
            return;
        // GetWeaponComponent may give nothing or another kind of wielded weapon; the cast then
        // yields null and no bullet is launched.
        if (auto* weapon = dynamic_cast<CWeaponComponent*>(avatar->GetWeaponComponent()))
        {
            // The holder is set before the shot is launched, so the weapon already knows who is
            // firing.
            weapon->SetHolder(shooter);
            weapon->LaunchReplayedShot(start, end, explosive, collisionType, shotTime);
        }
        // Outside the weapon test on purpose: the avatar is told to shoot even when no bullet
        // could be launched.
        avatar->Shoot();
    }
    float GetLocalAimPitch() override
    {
        CLevel* level = CLevel::GetLevel();
        // The pitch is 0 when there is no level, no player object or no player component.
        PlayerComponent* player = level ? playerOf(level->GetPlayer()) : nullptr;
        return player ? player->GetAimPitch() : 0.0f;
    }
    void ShowHurtDirection(CGameObject* attacker) override
    {
        CLevel* level = CLevel::GetLevel();
        CGameObject* player = level ? level->GetPlayer() : nullptr;
        // The hurt marker belongs to the local player, so the component is taken from the level's
        // player and the attacker is only passed along as its argument.
        if (auto* base = player ? dynamic_cast<CPlayerBaseComponent*>(
                                      player->GetComponent(CPlayerBaseComponent::kType))
                                : nullptr)
            base->ShowHurtDirection(attacker);
    }
    void StartKillCamera(CGameObject* killer, bool suicide) override
    {
        // A player killed while aiming through the scope would otherwise keep the sniper view
        // during the kill camera. The HUD and the camera are looked up separately, so one still
        // works without the other.
        if (IHudServices* hud = IHudServices::Get())
        {
            hud->HudSniperZoomOut();
            hud->HudEnableSniperMode(false);
        }
        CLevel* level = CLevel::GetLevel();
        if (CGameCamera* camera = level ? level->GetGameCamera() : nullptr)
            camera->StartKillCamera(killer, suicide);
    }
    bool IsArmorActive(int player) override
    {
        // Like the other armour calls taking a player index, this goes through armorOf, so one
        // index serves local and remote players alike.
        CArmorManager* armor = armorOf(player);
        return armor && armor->IsArmorActive();
    }
    float GetArmorAmount(int player) override
    {
        CArmorManager* armor = armorOf(player);
        return armor ? armor->GetArmorAmount() : 0.0f;
    }
    void ActivateArmor(int player, int kind) override
    {
        if (CArmorManager* armor = armorOf(player))
            armor->ActivateSpecificArmor(kind, false);
    }
    void DecreaseArmor(int player, float amount) override
    {
        if (CArmorManager* armor = armorOf(player))
            armor->DecreaseArmor(amount);
    }
    void DestroyArmor(int player) override
    {
        if (CArmorManager* armor = armorOf(player))
            armor->DestroyArmor();
    }
    bool PlayEffectObject(int id, const vitrel::core::vector3d<float>& position) override
    {
        // False tells the caller that the id is unknown in this level or that the object has no
        // effect component.
        CGameObject* object = FindObjectById(id);
        auto* effect =
            object ? static_cast<CEffectComponent*>(object->GetComponent(CEffectComponent::Id)) : nullptr;
        if (effect == nullptr)
            return false;
        // The object is moved and made visible before the restart, so the effect begins at the new
        // place.
        object->SetPosition(position);
        effect->SetVisible(true);
        effect->Restart(true);
        return true;
    }
    void PlayHelpSound(CGameObject* speaker, int phrase) override
    {
        if (EnemySoundsManager* voices = EnemySoundsManager::GetInstance())
            if (speaker)
                voices->PlayHelpSound(voiceOf(speaker), phrase, speaker->GetPosition());
    }
    void PlaySorrowSound(CGameObject* speaker, const vitrel::core::vector3d<float>& position) override
    {
        if (EnemySoundsManager* voices = EnemySoundsManager::GetInstance())
            voices->PlaySorrowSound(voiceOf(speaker), position);
    }
    void PlayKillSound(CGameObject* speaker, const vitrel::core::vector3d<float>& position) override
    {
        if (EnemySoundsManager* voices = EnemySoundsManager::GetInstance())
            if (speaker)
                voices->PlayKillSound(voiceOf(speaker), position, speakerOf(speaker));
    }
    void StopCurrentTalkSound(CGameObject* speaker) override
    {
        if (EnemySoundsManager* voices = EnemySoundsManager::GetInstance())
            if (speaker)
                voices->StopCurrentTalkSound(speakerOf(speaker));
    }

    void SwitchOffLocalArmor() override
    {
        if (CArmorManager* armor = localArmor())
        {
            // Clears both the amount and the worn type and leaves the manager in place, so armour
            // can be activated on it again later.
            armor->SetArmorAmount(0.0f);
            armor->SetActiveArmorType(CArmorManager::ARMOR_NONE);
        }
    }
};

} // namespace

void APP_InstallMpGameServices()
{
    // Built on the first call and kept until the program ends, so the installed pointer stays
    // valid. Calling the function again installs the same object.
    static MpGameServices services;
    IMpGameServices::Set(&services);
}
