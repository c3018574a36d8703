/*
 * Keeps a list of object pointers it does not own and turns touches into weapon pickups. Update
 * picks the closest entry, the press and release handlers test the touch against that entry's
 * billboard, and a valid tap either takes the weapon or, in multiplayer, sends a message. Deletion
 * events purge the list, because Update dereferences every entry.
 */
#include "game/combat/PickupManager.h"

#include "game/actors/PlayerComponent.h"
#include "game/combat/CPickableComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"

#include <algorithm>
#include <cmath>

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

// Null covers both a missing object and an object without this component, since dynamic_cast of
// null gives null.
CPickableComponent* PickableOf(CGameObject* object)
{
    return object != nullptr
               ? dynamic_cast<CPickableComponent*>(object->GetComponent(CPickableComponent::kType))
               : nullptr;
}

} // namespace

PickupManager::PickupManager()
{
    if (GlobalEventManager* events = GlobalEventManager::Singleton)
        events->attach(kEventObjectDeleted, this);
}

PickupManager::~PickupManager()
{
    // The singleton is read again here because it may be gone by the time the level is torn down.
    if (GlobalEventManager* events = GlobalEventManager::Singleton)
        events->detach(kEventObjectDeleted, this);
}

void PickupManager::Update(int /*ms*/)
{
    // Cleared before the early returns, so an empty list, a missing player or a cinematic leaves
    // no pickup to tap.
    closestPickable = nullptr;
    CGameObject* player = PlayerObject();
    if (pickables.empty() || player == nullptr)
        return;
    if (PlayerComponent* component = Player(); component != nullptr && component->IsWatchingCinematic())
        return;
    float best = kMaxDistance;
    for (CGameObject* object : pickables)
    {
        const float distance = player->GetPosition().getDistanceFrom(object->GetPosition());
        // The strict comparison keeps the earlier entry on a tie: distances 300, 120, 120 select
        // the second.
        if (distance < best)
        {
            best = distance;
            closestPickable = object;
        }
    }
}

void PickupManager::AddPickable(CGameObject* object)
{
    // The object must not be null, as Update reads its position unchecked.
    pickables.push_back(object);
}

void PickupManager::RemovePickable(CGameObject* object)
{
    pickables.erase(std::remove(pickables.begin(), pickables.end(), object), pickables.end());
    // Without this the pointer would stay in use until the next Update, even for a deleted object.
    if (closestPickable == object)
        closestPickable = nullptr;
}

CPickableComponent* PickupManager::ClosestComponent() const
{
    return PickableOf(closestPickable);
}

void PickupManager::OnScreenPress(int x, int y)
{
    pressX = x;
    pressY = y;
    CPickableComponent* closest = ClosestComponent();
    pressOnBillboard = closest != nullptr && closest->Point2DIsInsideBillboardProjection(x, y);
}

void PickupManager::OnScreenRelease(int x, int y)
{
    const double dx = x - pressX;
    const double dy = y - pressY;
    // The distance is truncated before the test: a move of (8, 7) is about 10.6 pixels, becomes 10
    // and still counts as a tap, while (11, 0) does not.
    if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) > kTapSlop || !pressOnBillboard)
        return;
    // Looked up again because Update or a removal may have changed the closest pickup since the
    // press.
    CPickableComponent* closest = ClosestComponent();
    if (closest == nullptr || !closest->Point2DIsInsideBillboardProjection(x, y))
        return;
    if (PlayerComponent* player = Player(); player != nullptr && player->IsSprinting())
        return;
    // In multiplayer only the request is sent from here; the offer stays listed.
    if (MpManager::InMultiplayerGame())
        MpManager::Singleton->MP_AddPickUpItemMessage(MpManager::Singleton->m_localPlayerIndex,
                                                      closestPickable->GetId());
    else
        PickUpLastClosestWeapon();
}

void PickupManager::PickUpLastClosestWeapon()
{
    // The local copy still names the object for the removal if closestPickable changes during the
    // pickup.
    CGameObject* closest = closestPickable;
    CPickableComponent* component = PickableOf(closest);
    if (component == nullptr)
        return;
    component->ForcePickupAsWeapon();
    RemovePickable(closest);
}

void PickupManager::SetBillboardsVisible(bool visible)
{
    CGameObject* player = PlayerObject();
    auto* zone = player != nullptr ? dynamic_cast<CZone*>(player->GetZone()) : nullptr;
    if (zone == nullptr)
        return;
    // Walks the zone's objects rather than the list, so pickups not currently on offer are
    // switched too.
    for (CGameObject* object : zone->GetObjects())
        if (CPickableComponent* pickable = PickableOf(object))
            pickable->ShowBillboardIcon(visible);
}

void PickupManager::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    // The id is checked first because only this event is read as an EvGenericParam below.
    if (event == nullptr || event->m_id != kEventObjectDeleted)
        return;
    // The zone deletes the object right after this event: no entry may point at it afterwards.
    RemovePickable(static_cast<CGameObject*>(static_cast<const EvGenericParam*>(event)->m_param));
}
