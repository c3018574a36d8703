#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A collision box; loaded and never read.
class CComponentBuiltinCollisionBox : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_floats[3] = {};
    int m_values[7] = {};
};
