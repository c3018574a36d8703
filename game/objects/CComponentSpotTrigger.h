#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A trigger that fires when its object comes into view.
class CComponentSpotTrigger : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_value = 0;
    /// Firings; any value of 1 or less fires once.
    int m_activations = 0;
    /// Lua source of the handlers (chunk "spotTrigger").
    vitrel::core::stringc m_script;
};
