#pragma once

#include "game/objects/IComponent.h"

class CComponentItemsDroppable;

/// Component 55: leaves pick-ups where its object dies, from its own weighted list or from the
/// level's table of droppable items (which may also name the dead soldier's weapon or its
/// ammunition). Drops are free objects of the level's pools. An object that is a destroyable prop
/// (component 47) never drops anything. Game thread only.
class CItemsDroppableComponent : public IComponent
{
public:
    static constexpr int kType = 55;
    /// Level-table answers with a meaning of their own.
    static constexpr int kDropNothing = 0;
    static constexpr int kDropWeaponAmmunition = -1;
    static constexpr int kDropWeapon = -2;
    static constexpr int kDropNothingListed = -3;

    explicit CItemsDroppableComponent(CGameObject* owner);
    ~CItemsDroppableComponent() override;
    CItemsDroppableComponent(const CItemsDroppableComponent&) = delete;
    CItemsDroppableComponent& operator=(const CItemsDroppableComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream, reads a private record (own-list flag, then the count and the threshold and
    /// object id of each entry) and owns it; without, uses the template's. A cut record keeps the
    /// record held before (logged).
    void Load(CMemoryStream* stream) override;
    void Init() override {}
    void ReInit() override {}
    void ResetComponent() override {}
    void Update(int) override {}

    /// Drops what the object leaves when it dies. With its own list: a draw r from 0 to the last
    /// entry's threshold (both included), then every entry whose threshold is at least r, in list
    /// order. Otherwise one answer of the level's table (`DropLevelTableItem`).
    void DropItems();
    /// What one answer of the level's table drops: nothing for 0 and −3; the pick-up of the
    /// soldier's weapon in hand for −2 and of its ammunition for −1 (nothing without a soldier AI
    /// or a weapon); that object id otherwise.
    void DropLevelTableItem(int answer);
    /// Takes a free object of template `objectId` from the level's pools, initialises it without a
    /// zone and puts it at the owner's position with a random yaw in [0, 360) degrees. Nothing
    /// when the pool has none to give.
    void DropItem(int objectId);
    /// `DropItems` of `object`'s droppable-items component; nothing without one.
    static void DropItemsOf(CGameObject* object);

    const CComponentItemsDroppable* GetRecord() const { return dropTemplate; }

private:
    /// The owner is a destroyable prop.
    bool isDestroyable() const;

    /// The record in use; owned when `ownsTemplate`.
    CComponentItemsDroppable* dropTemplate = nullptr;
    bool ownsTemplate = false;
};
