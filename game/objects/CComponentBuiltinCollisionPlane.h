#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A collision plane; loaded and never read.
class CComponentBuiltinCollisionPlane : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_floats[2] = {};
    int m_values[2] = {};
};
