/*
 * Moves the current objective from one game object to the next. Init or SaveLoad can make an
 * objective current through SetAsCurrentObjective, which points the HUD and radar at its owner.
 * Update then tests the player's distance and either ends the chain or calls the same method on
 * the next object's component. The record from Load supplies the radius and the next id, so
 * without one Update does nothing.
 */
#include "game/level/CPlayerObjectiveComponent.h"

#include "engine/io/CMemoryStream.h"
#include "game/level/CLevel.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentPlayerObjective.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"

CPlayerObjectiveComponent::CPlayerObjectiveComponent(CGameObject* owner) : IComponent(owner) {}

CPlayerObjectiveComponent::~CPlayerObjectiveComponent()
{
    // A record taken from the library is not this component's to delete.
    if (m_ownsRecord)
        delete m_record;
}

void CPlayerObjectiveComponent::Load(CMemoryStream* stream)
{
    LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord);
}

void CPlayerObjectiveComponent::Init()
{
    m_done = false;
    if (m_record && m_record->m_current)
        SetAsCurrentObjective();
}

void CPlayerObjectiveComponent::SetAsCurrentObjective()
{
    IHudServices* hud = IHudServices::Get();
    if (!hud || !hud->HasHud() || !m_owner)
        return;
    hud->HudSetTargetObjective(m_owner->GetPosition());
    CLevel* level = CLevel::GetLevel();
    // Only the stored id needs a player; the HUD target and radar arrow are set without one.
    if (IPlayerServices* players = IPlayerServices::Get())
        if (level && level->GetPlayer())
            players->SetCurrentObjectiveId(level->GetPlayer(), m_owner->GetId());
    hud->HudShowRadarObjective(true);
    m_current = true;
}

bool CPlayerObjectiveComponent::PlayerIsInObjectiveRadius() const
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    if (!player || !m_owner || !m_record)
        return false;
    // The border counts: with a radius of 5, a distance of 5.0 passes.
    return player->GetPosition().getDistanceFrom(m_owner->GetPosition()) <= m_record->m_radius;
}

void CPlayerObjectiveComponent::Update(int)
{
    if (m_done || !m_current || !m_record || !PlayerIsInObjectiveRadius())
        return;
    // An id of 0 or below ends the chain.
    if (m_record->m_nextObjective <= 0)
    {
        if (IHudServices* hud = IHudServices::Get())
            if (hud->HasHud())
                hud->HudShowRadarObjective(false);
        m_current = false;
        return;
    }
    CLevel* level = CLevel::GetLevel();
    CGameObject* next = level ? level->FindObject(m_record->m_nextObjective) : nullptr;
    auto* objective = next ? dynamic_cast<CPlayerObjectiveComponent*>(next->GetComponent(Id)) : nullptr;
    // m_current is still set here, so the next Update looks the object up again.
    if (!objective)
        return; // The chain stays at this objective.
    objective->SetAsCurrentObjective();
    m_current = false;
}

void CPlayerObjectiveComponent::SaveSave(CMemoryStream* stream)
{
    if (!stream)
        return;
    stream->WriteBool(m_done);
    stream->WriteBool(m_current);
}

void CPlayerObjectiveComponent::SaveLoad(CMemoryStream* stream)
{
    if (!stream)
        return;
    // The flags must be read in the order SaveSave writes them.
    m_done = stream->ReadBool();
    m_current = stream->ReadBool();
    if (m_current)
        SetAsCurrentObjective();
}
