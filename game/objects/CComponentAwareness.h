#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// What an actor sees and how near its targets are.
class CComponentAwareness : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_calmViewDistance = 0.0f;
    /// Degrees, full width of the view cone.
    float m_calmViewAngle = 0.0f;
    float m_alertViewDistance = 0.0f;
    /// Degrees, full width of the view cone.
    float m_alertViewAngle = 0.0f;
    float m_nearDistance = 0.0f;
    /// In range below it; well inside below 0.8 times it.
    float m_range = 0.0f;
    float m_meleeRange = 0.0f;
    /// Percent of the actor's height.
    float m_eyeHeight = 0.0f;
    float m_value = 0.0f;
};
