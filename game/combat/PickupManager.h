#pragma once

#include "game/objects/IEventRecv.h"

#include <vector>

class CGameObject;
class CPickableComponent;

/// The level's open weapon offers: the pickups whose billboard the player may tap. Each frame it
/// finds the listed pickup nearest the player; a tap (press and release within 10 pixels, both on
/// that pickup's billboard) takes its weapon. An object deleted by a zone unload leaves the list at
/// once. One per level; game thread only.
class PickupManager : public IEventRecv
{
public:
    /// Global event of an object about to be deleted by a zone unload.
    static constexpr unsigned int kEventObjectDeleted = 36;
    /// Largest distance, in pixels, between a tap's press and release.
    static constexpr int kTapSlop = 10;
    /// Listed pickups this far from the player or farther are never the closest.
    static constexpr float kMaxDistance = 10000.0f;

    /// Subscribes to the object-deletion event.
    PickupManager();
    ~PickupManager() override;
    PickupManager(const PickupManager&) = delete;
    PickupManager& operator=(const PickupManager&) = delete;

    void Init() {}
    void Reset() {}
    /// Finds the listed pickup nearest the player (first in list order on a tie); none while the
    /// player watches a cinematic.
    void Update(int ms);
    /// Appends `object` (it may be listed more than once).
    void AddPickable(CGameObject* object);
    /// Removes every entry of `object`; the closest pickup is forgotten when it is that object.
    void RemovePickable(CGameObject* object);
    /// A touch starts at screen pixel (x, y).
    void OnScreenPress(int x, int y);
    /// The touch ends at (x, y): a tap on the closest pickup's billboard takes its weapon.
    void OnScreenRelease(int x, int y);
    /// Takes the closest pickup's weapon and closes its offer.
    void PickUpLastClosestWeapon();
    /// Shows or hides the billboard of every pickup among the objects of the player's zone.
    void SetBillboardsVisible(bool visible);

    /// Event 36: the deleted object leaves the list and is no longer the closest pickup.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    const std::vector<CGameObject*>& GetPickables() const { return pickables; }
    CGameObject* GetClosestPickable() const { return closestPickable; }
    bool IsPressOnBillboard() const { return pressOnBillboard; }

private:
    /// The pickable component of the closest pickup, or null.
    CPickableComponent* ClosestComponent() const;

    std::vector<CGameObject*> pickables;
    CGameObject* closestPickable = nullptr;
    int pressX = 0;
    int pressY = 0;
    bool pressOnBillboard = false;
};
