/*
 * Drops objects at the owner's position, taken either from the record's own list or from the
 * level's table. DropItems chooses the source, DropLevelTableItem turns the table's special
 * answers into object ids, and DropItem places one object. An owner with a destroyable component
 * drops nothing on either path.
 */
#include "game/actors/CItemsDroppableComponent.h"

#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/level/DroppableItemsManager.h"
#include "game/objects/CComponentItemsDroppable.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/OwnedComponentRecord.h"

CItemsDroppableComponent::CItemsDroppableComponent(CGameObject* owner) : IComponent(owner) {}

CItemsDroppableComponent::~CItemsDroppableComponent()
{
    if (ownsTemplate)
        delete dropTemplate;
}

void CItemsDroppableComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), dropTemplate, ownsTemplate))
        vitrel::os::Printer::log("droppable items: the record is cut off; the record held before is kept",
                                 vitrel::ELL_ERROR);
}

bool CItemsDroppableComponent::isDestroyable() const
{
    return m_owner != nullptr && m_owner->m_destroyableComponent != nullptr;
}

void CItemsDroppableComponent::DropItems()
{
    if (isDestroyable() || dropTemplate == nullptr)
        return;
    if (dropTemplate->m_useList)
    {
        // The draw below reads the last entry, which an empty vector does not have. The level
        // table is not tried instead.
        if (dropTemplate->m_items.empty())
            return;
        // With thresholds 30, 60 and 100, a draw of 45 skips the first entry and drops the other
        // two.
        const int r = getRand(0, dropTemplate->m_items.back().m_threshold);
        // Every entry at or above the draw drops, not only the first: the last always does.
        for (const CContainerItemsToDrop& entry : dropTemplate->m_items)
            if (entry.m_threshold >= r)
                DropItem(entry.m_object);
        return;
    }
    CLevel* level = CLevel::GetLevel();
    DroppableItemsManager* table = level ? level->GetDroppableItemsManager() : nullptr;
    if (table != nullptr)
        DropLevelTableItem(table->GetRandomDroppableObjectID());
}

void CItemsDroppableComponent::DropLevelTableItem(int answer)
{
    // These two answers must be caught before the last line, which takes whatever is left as an
    // object id.
    if (answer == kDropNothing || answer == kDropNothingListed)
        return;
    if (answer == kDropWeapon || answer == kDropWeaponAmmunition)
    {
        const ISoldierAI* soldier =
            m_owner ? dynamic_cast<const ISoldierAI*>(m_owner->m_soldierAIComponent) : nullptr;
        int weapon = 0;
        int ammunition = 0;
        // An owner without a soldier AI, or one whose AI reports no pickup ids, drops nothing, so
        // the zeros above are not used as ids.
        if (soldier == nullptr || !soldier->GetWeaponPickupIds(weapon, ammunition))
            return;
        DropItem(answer == kDropWeapon ? weapon : ammunition);
        return;
    }
    DropItem(answer);
}

void CItemsDroppableComponent::DropItem(int objectId)
{
    if (isDestroyable() || m_owner == nullptr)
        return;
    CLevel* level = CLevel::GetLevel();
    CGameObject* drop = level ? level->GetElementById(objectId, true, false) : nullptr;
    if (drop == nullptr)
        return;
    // Placement follows Init, so the position and the random turn about z replace whatever Init
    // left there.
    drop->Init(nullptr);
    drop->SetPosition(m_owner->GetPosition());
    drop->SetRotation(vitrel::core::vector3d<float>(0.0f, 0.0f, static_cast<float>(random(0, 360))));
}

void CItemsDroppableComponent::DropItemsOf(CGameObject* object)
{
    // A null object, or one without this component, gives a null pointer here and the call does
    // nothing.
    if (auto* drops = object ? dynamic_cast<CItemsDroppableComponent*>(object->GetComponent(kType)) : nullptr)
        drops->DropItems();
}
