/*
 * Turns a hit on the owner into an alert for nearby soldiers. GetHit takes the radius from the own
 * or template record, walks the objects of the owner's zone and flags the soldier AIs in range;
 * without a record or a CZone it does nothing.
 */
#include "game/level/CAffectableComponent.h"

#include "game/level/CZone.h"
#include "game/objects/CComponentAffectable.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ISoldierAI.h"

#include <vector>

CAffectableComponent::~CAffectableComponent()
{
    delete m_ownRecord;
}

const CComponentAffectable* CAffectableComponent::GetRecord() const
{
    if (m_ownRecord != nullptr)
        return m_ownRecord;
    return dynamic_cast<const CComponentAffectable*>(m_template);
}

void CAffectableComponent::Load(CMemoryStream* stream)
{
    if (stream == nullptr)
        return;
    auto* record = new CComponentAffectable();
    if (!record->Load(stream))
    {
        // The reader has logged where the record ends; the object alerts nobody.
        delete record;
        return;
    }
    delete m_ownRecord;
    m_ownRecord = record;
}

void CAffectableComponent::GetHit()
{
    const CComponentAffectable* record = GetRecord();
    auto* zone = m_owner ? dynamic_cast<CZone*>(m_owner->GetZone()) : nullptr;
    if (record == nullptr || zone == nullptr)
        return;
    // Loops over a copy, so a change to the zone's list during SetAffected cannot invalidate the
    // iteration.
    const std::vector<CGameObject*> objects = zone->GetObjects();
    for (CGameObject* object : objects)
    {
        auto* soldier = dynamic_cast<ISoldierAI*>(object->m_soldierAIComponent);
        // The limit is inclusive: with a radius of 10, a soldier at distance 10 is alerted.
        if (soldier != nullptr &&
            object->GetPosition().getDistanceFrom(m_owner->GetPosition()) <= record->m_radius)
            soldier->SetAffected(true);
    }
}
