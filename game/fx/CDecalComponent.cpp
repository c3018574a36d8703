/*
 * Drives a decal that stays hidden until Activate, then scales its owner up uniformly to a
 * randomly drawn target. Load draws the target and derives the speed, Activate puts the owner on
 * the start scale, and Update carries on from whatever scale the owner holds at that moment. The
 * current scale is therefore kept on the owner alone, and its X stands for all three axes.
 */
#include "game/fx/CDecalComponent.h"

#include "game/fx/ComponentRecordLoad.h"
#include "game/objects/CComponentDecal.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IPlayerServices.h"

#include <cmath>

CDecalComponent::CDecalComponent(CGameObject* owner) : IComponent(owner) {}

CDecalComponent::~CDecalComponent()
{
    if (m_ownsRecord)
        delete m_record;
}

void CDecalComponent::Load(CMemoryStream* stream)
{
    if (m_ownsRecord)
        delete m_record;
    // Without a record the decal does not grow.
    m_record = LoadComponentRecord<CComponentDecal>(stream, m_template, m_ownsRecord, "CDecalComponent",
                                                    m_owner != nullptr ? m_owner->GetId() : -1);
    if (m_record == nullptr)
        return;
    m_targetScale = getRand(m_record->m_targetScaleMin, m_record->m_targetScaleMax);
    const int growTime = getRand(m_record->m_growTimeMin, m_record->m_growTimeMax);
    // A grow time of 0 or less would give an infinite or negative speed.
    m_growAtOnce = growTime <= 0;
    // The distance is taken as absolute, so the speed is not negative: from 0.5 to 2.0 in 3000 ms
    // gives 1.5 / 3 = 0.5 units per second.
    m_growSpeed = m_growAtOnce ? 0.0f
                               : std::fabs(m_record->m_startScale - m_targetScale) /
                                     (static_cast<float>(growTime) / 1000.0f);
}

void CDecalComponent::Hide()
{
    if (m_owner == nullptr)
        return;
    m_owner->Enable(false);
    m_owner->SetVisible(false);
}

void CDecalComponent::Init()
{
    Hide();
}

void CDecalComponent::ReInit()
{
    Hide();
}

void CDecalComponent::ResetComponent()
{
    Hide();
}

void CDecalComponent::Activate()
{
    if (m_owner == nullptr)
        return;
    m_owner->Enable(true);
    // Without a record the owner's own X is written to all three axes, so it ends up uniformly
    // scaled.
    const float start = m_record != nullptr ? m_record->m_startScale : m_owner->GetScale().X;
    m_owner->SetScale(CGameObject::vector3df(start, start, start));
    IPlayerServices* animations = IPlayerServices::Get();
    if (animations != nullptr && animations->HasAnimator(m_owner))
    {
        animations->SetCurrentAnimationLoop(m_owner, false);
        animations->SetCurrentAnimationPosition(m_owner, 0);
    }
}

void CDecalComponent::SetScaleTarget(float factor)
{
    if (m_record == nullptr)
        return;
    // Load's speed stays in use, so a larger factor makes a gradual growth last longer, not run
    // faster.
    m_targetScale = getRand(m_record->m_targetScaleMin, m_record->m_targetScaleMax) * factor;
}

void CDecalComponent::Update(int elapsedMs)
{
    if (m_owner == nullptr || m_record == nullptr)
        return;
    const float current = m_owner->GetScale().X;
    // The negated comparison also stops on a NaN, and a scale at or above the target is not shrunk
    // back.
    if (!(current < m_targetScale))
        return;
    const float next =
        m_growAtOnce ? m_targetScale : current + static_cast<float>(elapsedMs) * (m_growSpeed / 1000.0f);
    m_owner->SetScale(CGameObject::vector3df(next, next, next));
}
