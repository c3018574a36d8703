#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A trigger volume with its script handlers.
class CComponentTrigger : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Kept; the trigger takes its id from its object.
    int m_value = 0;
    /// Copied into the object's base position.
    vitrel::core::vector3d<float> m_position;
    /// Copied into the object's base scale.
    vitrel::core::vector3d<float> m_size;
    /// Firings before the trigger disables its object; 0 or less never disables.
    int m_activations = 0;
    /// Copied into the base visible flag.
    bool m_visible = false;
    /// Lua source of the handlers (chunk "trigger").
    vitrel::core::stringc m_script;
    /// Id of the watched object; negative means the player.
    int m_activator = 0;
};
