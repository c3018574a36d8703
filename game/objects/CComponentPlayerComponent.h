#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The local player's settings.
class CComponentPlayerComponent : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    float m_values1[3] = {};
    float m_jumpHeight = 0.0f;
    float m_multiplayerJumpHeight = 0.0f;
    /// Scaled by 0.0001 when the component initialises.
    float m_value = 0.0f;
    float m_explosionPush = 0.0f;
    float m_values2[10] = {};
    int m_values3[3] = {};
};
