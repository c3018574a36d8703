/*
 * Runs a pickup from its record to its removal. Loading resolves the record and builds the
 * billboard, `Init` prepares the script handler, the icon delay and the ammunition, and `Update`
 * then watches the distance to the player. Only the step from outside to inside the radius
 * triggers anything: the goods are given at once, or the object is listed with the level's pickup
 * manager until the player leaves. `ForcePickupAsWeapon` performs the taking of a weapon, and a
 * completed pickup ends in `Remove`. `inRange` and `ammoLeft` carry the state between frames and
 * keep the ammunition from being given twice.
 */
#include "game/combat/CPickableComponent.h"

#include "engine/core/aabbox3d.h"
#include "engine/core/line3d.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ISceneCollisionManager.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/combat/PickupManager.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentPickableItem.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITrophyServices.h"
#include "game/objects/OwnedComponentRecord.h"

#include <cstdio>

using vector3df = vitrel::core::vector3d<float>;

namespace
{

CGameObject* PlayerObject()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

PlayerComponent* Player()
{
    CGameObject* player = PlayerObject();
    return player != nullptr ? dynamic_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType))
                             : nullptr;
}

CWeaponManager* Arsenal()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetWeaponManager() : nullptr;
}

PickupManager* Pickups()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetPickupManager() : nullptr;
}

bool WatchingCinematic()
{
    PlayerComponent* player = Player();
    return player != nullptr && player->IsWatchingCinematic();
}

int LocalPlayerIndex()
{
    return MpManager::Singleton != nullptr ? MpManager::Singleton->m_localPlayerIndex : -1;
}

} // namespace

CPickableComponent::CPickableComponent(CGameObject* owner) : IComponent(owner) {}

CPickableComponent::~CPickableComponent()
{
    // Without an own record `settings` points at the template's, which must outlive this component
    // and is not deleted here.
    if (ownsSettings)
        delete settings;
    if (iconNode != nullptr)
    {
        // The component's own reference keeps the node alive while it leaves its parent. Dropping
        // first could free a node without a parent before `remove()` is called on it.
        iconNode->remove();
        iconNode->drop();
    }
}

void CPickableComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), settings, ownsSettings))
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "CPickableComponent: the pickup record does not read");
    // A billboard that already exists is kept, so a second `Load` does not build another one over
    // it and lose the first pointer.
    if (settings == nullptr || settings->m_name5.empty() || iconNode != nullptr)
        return;
    CGameObject::SceneConstructor construct = CGameObject::GetSceneConstructor();
    iconNode = construct != nullptr ? construct(settings->m_name5.c_str()) : nullptr;
    if (iconNode == nullptr)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CPickableComponent: billboard scene \"%s\" cannot be built",
                                  settings->m_name5.c_str());
        return;
    }
    if (vitrel::scene::ISceneNode* parent = m_owner != nullptr ? m_owner->GetSceneNode() : nullptr)
        parent->addChild(iconNode);
}

void CPickableComponent::Init()
{
    IScriptServices* scripts = IScriptServices::Get();
    // Cleared first, so that a handler found by an earlier `Init` is not started when the lookup
    // below is skipped.
    onEnterFunction = -1;
    if (scripts != nullptr && settings != nullptr && m_owner != nullptr)
    {
        // The script has to be loaded before the lookup, since it may be what defines the handler.
        // An object with id 12 gets its handler from "Obj12_OnEnter".
        const vitrel::core::stringc& source = settings->m_name4;
        if (!source.empty())
            scripts->LoadFromBuffer(source.c_str(), static_cast<int>(source.size()), "pickable", true);
        char name[64];
        std::snprintf(name, sizeof name, "Obj%d_OnEnter", static_cast<int>(m_owner->GetId()));
        onEnterFunction = scripts->GetFuncRef(name);
    }

    ShowBillboardIcon(false);
    iconDelay = kIconDelay;
    if (m_owner != nullptr)
    {
        m_owner->SetVisible(true);
        m_owner->Enable(true);
    }
    ammoLeft = settings != nullptr ? settings->m_amount : 0;
}

bool CPickableComponent::IsIconVisible() const
{
    return iconNode != nullptr && iconNode->isVisible();
}

void CPickableComponent::ShowBillboardIcon(bool show)
{
    if (iconNode == nullptr)
        return;
    if (!show)
    {
        iconNode->setVisible(false);
        return;
    }
    // A dropped pickup lies on its side (pitch 90), so its own Y axis points up.
    const bool pooled = m_owner != nullptr && m_owner->GetPool() != nullptr;
    iconNode->setPosition(pooled ? vector3df(0.0f, kIconHeight, 0.0f) : vector3df(0.0f, 0.0f, kIconHeight));
    iconNode->setVisible(true);
}

bool CPickableComponent::PlayerOwnsWeapon() const
{
    // Asks for the exact weapon id. `Update` also asks by weapon type, which is a different
    // question: the player may hold another weapon of the same type and still not own this one.
    CWeaponManager* arsenal = Arsenal();
    return settings != nullptr && arsenal != nullptr &&
           arsenal->GetWeaponObjectFromID(settings->m_weapon) != nullptr;
}

void CPickableComponent::UpdateBillboardVisibility()
{
    if (iconNode == nullptr)
        return;
    // Worked out anew each frame, so the icon comes and goes with cinematics, the interface switch
    // and the player's arsenal. This only toggles the node; its position comes from
    // `ShowBillboardIcon(true)`.
    const bool visible = iconDelay <= 0 && settings != nullptr && settings->m_pickableType == kWeaponPickup &&
                         !CLevel::s_bHideInterface && !WatchingCinematic() && !PlayerOwnsWeapon();
    if (iconNode->isVisible() != visible)
        iconNode->setVisible(visible);
}

bool CPickableComponent::IsInPlayerRadius() const
{
    CGameObject* player = PlayerObject();
    if (player == nullptr || m_owner == nullptr || settings == nullptr)
        return false;
    return player->GetPosition().getDistanceFrom(m_owner->GetPosition()) <= settings->m_radius;
}

// Needs `settings`, which both callers check first. The arsenal receives the record's amount while
// the HUD notice shows `ammoLeft`, so a caller that clears `ammoLeft` must do it after this call.
void CPickableComponent::GiveAmmo() const
{
    if (CWeaponManager* arsenal = Arsenal())
        arsenal->PickupAmmo(settings->m_ammunitionKind, settings->m_amount);
    if (IHudServices* hud = IHudServices::Get())
        hud->HudPickNotify(settings->m_icon, ammoLeft);
}

void CPickableComponent::RunOnEnter() const
{
    IScriptServices* scripts = IScriptServices::Get();
    if (onEnterFunction != -1 && scripts != nullptr)
        scripts->StartFunction(onEnterFunction, 0, nullptr);
}

void CPickableComponent::Update(int elapsedMs)
{
    if (settings == nullptr || m_owner == nullptr)
        return;
    UpdateBillboardVisibility();

    if (m_owner->GetPool() != nullptr)
        m_owner->SetRotation(vector3df(90.0f, 0.0f, 0.0f));

    // The outer test lets the end of the delay act once per countdown: at 16 ms a frame, 2000 ms
    // run out on the 125th frame, and later frames skip the block. The call made then also puts
    // the icon in its place above the object.
    if (iconDelay > 0)
    {
        iconDelay -= elapsedMs;
        if (iconDelay <= 0)
            ShowBillboardIcon(MpManager::InMultiplayerGame() || !PlayerOwnsWeapon());
    }

    // While the player stays inside, only the exit is looked for, so standing on a pickup does not
    // trigger it again. Leaving withdraws the offer and arms the entry test for the next visit.
    if (inRange)
    {
        if (!IsInPlayerRadius())
        {
            if (PickupManager* pickups = Pickups())
                pickups->RemovePickable(m_owner);
            inRange = false;
        }
        return;
    }

    PlayerComponent* player = Player();
    // A special jump returns before `inRange` is set, so the entry is not lost: it is tested again
    // each frame and counts once the jump is over, if the player is still inside.
    if (!IsInPlayerRadius() ||
        (player != nullptr && player->state == PlayerComponent::PLAYER_STATE_SPECIAL_JUMP))
        return;
    inRange = true;
    const bool multiplayer = MpManager::InMultiplayerGame();

    if (settings->m_pickableType == kWeaponPickup)
    {
        // In single player the ammunition is given on entry, whether or not the weapon is taken.
        // Clearing `ammoLeft` keeps a second entry, or the `ForcePickupAsWeapon` call below, from
        // giving it again.
        if (!multiplayer && ammoLeft > 0)
        {
            GiveAmmo();
            PlayPickUpAmmoSound();
            ammoLeft = 0;
        }
        CWeaponManager* arsenal = Arsenal();
        // An owned weapon has nothing more to offer: single player finishes the pickup,
        // multiplayer only posts a message for a living player and leaves the object in place. A
        // weapon not owned is taken directly in single player when no weapon of its type is held;
        // otherwise it becomes an offer in the pickup manager.
        if (PlayerOwnsWeapon())
        {
            if (multiplayer)
            {
                CGameObject* playerObject = PlayerObject();
                if (playerObject != nullptr && !playerObject->IsDead())
                    MpManager::Singleton->MP_AddPickUpItemMessage(LocalPlayerIndex(), m_owner->GetId());
            }
            else
            {
                RunOnEnter();
                Remove();
            }
        }
        else if (!multiplayer && arsenal != nullptr &&
                 arsenal->GetWeaponComponentFromType(settings->m_weaponType) == nullptr)
            ForcePickupAsWeapon();
        else if (PickupManager* pickups = Pickups())
            pickups->AddPickable(m_owner);
        return;
    }

    // Ammunition pickups are consumed here in single player only; in multiplayer the entry is
    // merely noted in `inRange`.
    if (settings->m_pickableType == kAmmoPickup && !multiplayer)
    {
        GiveAmmo();
        PlayPickUpAmmoSound();
        RunOnEnter();
        Remove();
    }
}

bool CPickableComponent::ForcePickupAsWeapon()
{
    if (settings == nullptr || m_owner == nullptr)
        return false;
    const bool multiplayer = MpManager::InMultiplayerGame();
    if (settings->m_pickableType == kAmmoPickup && !multiplayer)
        return false;

    CWeaponManager* arsenal = Arsenal();
    if (multiplayer)
    {
        // In multiplayer an owned weapon is neither taken again nor announced by sound, but the
        // ammunition, the script and the removal below still follow.
        if (!PlayerOwnsWeapon())
        {
            if (arsenal != nullptr)
                arsenal->PickUpWeaponMP(settings->m_weapon);
            PlayPickUpWeaponSound();
        }
    }
    else
    {
        if (arsenal != nullptr)
            arsenal->PickUpWeapon(settings->m_weapon, true);
        PlayPickUpWeaponSound();
    }
    // `ammoLeft` is already 0 when `Update` gave the ammunition on entry. In multiplayer `Update`
    // does not give it for a weapon, so this is where it is handed over.
    if (settings->m_amount > 0 && ammoLeft > 0)
        GiveAmmo();

    RunOnEnter();
    Remove();
    // `m_owner` is still read after `Remove`, so `Remove` must leave the object alive until this
    // method has returned.
    if (ITrophyServices* trophies = ITrophyServices::Get())
        trophies->OnWeaponPickup(m_owner->GetTemplateId());
    return true;
}

void CPickableComponent::Remove()
{
    ShowBillboardIcon(false);
    if (m_owner == nullptr)
        return;
    // Only the server takes the object out of the replication queue; the hiding and disabling
    // below happen on every machine that runs this.
    if (MpManager::InMultiplayerGame() && MpManager::Singleton->IsServer())
        if (CLevel* level = CLevel::GetLevel())
            level->RemoveReplicatedObjectFromQueue(m_owner->GetId());
    m_owner->SetVisible(false);
    m_owner->Enable(false);
    m_owner->ReqInvalidate();
}

void CPickableComponent::PlayPickUpAmmoSound() const
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play("sfx_pickup_ammunition", vector3df(0.0f, 0.0f, 0.0f), 0, false);
}

void CPickableComponent::PlayPickUpWeaponSound() const
{
    ISoundServices* sound = ISoundServices::Get();
    if (sound == nullptr)
        return;
    sound->Play("sfx_pickup_weapon", vector3df(0.0f, 0.0f, 0.0f), 0, false);
    PlayerComponent* player = Player();
    if (player == nullptr || player->GetOwner() == nullptr)
        return;
    // The line is said in the level's voice group of the player's voice index.
    CLevel* level = CLevel::GetLevel();
    const int group = level != nullptr ? level->GetVoiceGroup(player->voiceIndex) : 0;
    sound->PlayWeaponVoice(group, player->GetOwner()->GetPosition());
}

bool CPickableComponent::Point2DIsInsideBillboardProjection(int x, int y) const
{
    if (!IsIconVisible())
        return false;
    vitrel::scene::CSceneManager* scene = iconNode->getSceneManager();
    vitrel::scene::ISceneCollisionManager* collision =
        scene != nullptr ? scene->getSceneCollisionManager() : nullptr;
    if (collision == nullptr)
        return false;
    // The pixel is scaled to device coordinates and truncated: at a factor of 2, (100, 50) becomes
    // (200, 100). The test uses the bounding box, so a tap on an empty corner of the icon's box
    // counts as well.
    const float scale = LEVEL_GetDeviceScaleFactor();
    const vitrel::core::position2d<int> point(static_cast<int>(x * scale), static_cast<int>(y * scale));
    const vitrel::core::line3d<float> ray = collision->getRayFromScreenCoordinates(point, nullptr);
    return iconNode->getTransformedBoundingBox().intersectsWithLine(ray);
}

void CPickableComponent::SaveSave(CMemoryStream* stream)
{
    // The order and types must match the reads in `SaveLoad`, because the block carries no field
    // names.
    stream->WriteInt(ammoLeft);
    stream->WriteBool(inRange);
    stream->WriteBool(IsIconVisible());
    stream->WriteInt(iconDelay);
}

void CPickableComponent::SaveLoad(CMemoryStream* stream)
{
    // All four values go into locals first, and members change only after the error check, so a
    // cut block cannot leave a mix of old and new state.
    const int ammo = stream->ReadInt();
    const bool range = stream->ReadBool();
    const bool visible = stream->ReadBool();
    const int delay = stream->ReadInt();
    if (stream->HasError())
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "CPickableComponent: the saved block is cut off");
        return;
    }
    ammoLeft = ammo;
    inRange = range;
    iconDelay = delay;
    if (iconNode != nullptr)
        iconNode->setVisible(visible);
}
