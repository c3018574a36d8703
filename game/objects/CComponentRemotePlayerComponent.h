#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A remote player's settings.
class CComponentRemotePlayerComponent : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_floats[19] = {};
    int m_ints[3] = {};
};
