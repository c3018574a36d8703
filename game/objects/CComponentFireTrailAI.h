#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Fire-trail AI settings; kept, not read after loading.
class CComponentFireTrailAI : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_value = 0.0f;
    int m_value1 = 0;
    int m_value2 = 0;
};
