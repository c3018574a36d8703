#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Terrain settings; loaded and never read.
class CComponentBuiltinTerrain : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_values[4] = {};
    float m_float = 0.0f;
    vitrel::core::stringc m_name;
};
