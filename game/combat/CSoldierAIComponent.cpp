#include "game/combat/CSoldierAIComponent.h"

#include "game/combat/CWeaponComponent.h"
#include "game/objects/CComponentSoldierAI.h"

#include <algorithm>

CSoldierAIComponent::CSoldierAIComponent(CGameObject* owner) : CStateAutomatComponent(owner)
{
    threats.reserve(1);
}

CSoldierAIComponent::~CSoldierAIComponent()
{
    if (ownsSettings)
        delete settings;
}

void CSoldierAIComponent::Load(CMemoryStream* stream)
{
    // TEMP_PLACEHOLDER
    (void)stream;
}

void CSoldierAIComponent::Init()
{
    // TEMP_PLACEHOLDER
}

void CSoldierAIComponent::ReInit()
{
    // TEMP_PLACEHOLDER
}

void CSoldierAIComponent::ResetComponent()
{
    // TEMP_PLACEHOLDER
    CStateAutomatComponent::ResetComponent();
}

void CSoldierAIComponent::Update(int elapsedMs)
{
    // TEMP_PLACEHOLDER
    CStateAutomatComponent::Update(elapsedMs);
}

void CSoldierAIComponent::OnEvent(int eventId, const void* data)
{
    // TEMP_PLACEHOLDER
    CStateAutomatComponent::OnEvent(eventId, data);
    if (eventId == 7)
        RememberHurt(data);
}

void CSoldierAIComponent::SaveSave(CMemoryStream* stream)
{
    // TEMP_PLACEHOLDER
    CStateAutomatComponent::SaveSave(stream);
}

void CSoldierAIComponent::SaveLoad(CMemoryStream* stream)
{
    // TEMP_PLACEHOLDER
    CStateAutomatComponent::SaveLoad(stream);
}

void CSoldierAIComponent::EnableAutomat(bool enable)
{
    // TEMP_PLACEHOLDER
    CStateAutomatComponent::EnableAutomat(enable);
}

void CSoldierAIComponent::onEvent(const IEvent* event, const EventManager* manager)
{
    // TEMP_PLACEHOLDER
    (void)event;
    (void)manager;
}

bool CSoldierAIComponent::IsEnemy(int otherTeam) const
{
    return std::find(enemyTeams.begin(), enemyTeams.end(), otherTeam) != enemyTeams.end();
}

int CSoldierAIComponent::GetMood() const
{
    return settings != nullptr ? settings->m_mood : 0;
}

bool CSoldierAIComponent::CanFall() const
{
    return settings != nullptr && settings->m_canFall;
}

void CSoldierAIComponent::NotifyAllForMeleeFight(bool notice)
{
    // TEMP_PLACEHOLDER
    (void)notice;
}

void CSoldierAIComponent::StarRunningToWaypoint(int id)
{
    // TEMP_PLACEHOLDER
    (void)id;
}

void CSoldierAIComponent::SetForceCover(bool force)
{
    if (settings != nullptr)
        settings->m_forceCover = force;
}

void CSoldierAIComponent::AttackedByTeam(int otherTeam, bool propagate)
{
    // TEMP_PLACEHOLDER
    (void)otherTeam;
    (void)propagate;
}

void CSoldierAIComponent::UpdateTalk(int elapsedMs)
{
    // TEMP_PLACEHOLDER
    (void)elapsedMs;
}

void CSoldierAIComponent::CheckJumpZones()
{
    // TEMP_PLACEHOLDER
}

void CSoldierAIComponent::RunTo(const vitrel::core::vector3d<float>& point, IZone* zone, bool sprint)
{
    // TEMP_PLACEHOLDER
    (void)point;
    (void)zone;
    (void)sprint;
}

void CSoldierAIComponent::AdvanceWaypoint()
{
    // TEMP_PLACEHOLDER
}

void CSoldierAIComponent::MeleeHit()
{
    // TEMP_PLACEHOLDER
}
