#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A script run by the object.
class CComponentRunScript : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Lua source, loaded under the chunk name "runScript".
    vitrel::core::stringc m_script;
};
