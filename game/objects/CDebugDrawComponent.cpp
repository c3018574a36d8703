#include "game/objects/CDebugDrawComponent.h"

void CDebugDrawComponent::Load(CMemoryStream* stream)
{
    if (stream == nullptr)
        return;
    // A short stream is logged by the record reader; the values read so far stay.
    m_ownRecord.Load(stream);
    SetTemplate(&m_ownRecord);
}

void CDebugDrawComponent::SetVisiblityCircle(float distance, float angleDegrees)
{
    m_visibilityDistance = distance;
    m_visibilityAngle = angleDegrees;
}

void CDebugDrawComponent::SetMeleeCircle(float distance, float angleDegrees)
{
    m_meleeDistance = distance;
    m_meleeAngle = angleDegrees;
}
