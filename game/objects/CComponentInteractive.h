#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// An interaction the player is offered.
class CComponentInteractive : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    bool m_active = false;
    float m_values[2] = {};
    float m_distance = 0.0f;
    /// 0 or less: no angle limit.
    float m_angle = 0.0f;
    /// Lua source of the handlers (chunk "interactive").
    vitrel::core::stringc m_script;
    /// A value of the script enumeration "InteractionType".
    int m_interactionType = 0;
    /// For interaction type 3, the scene shown.
    vitrel::core::stringc m_mesh;
};
