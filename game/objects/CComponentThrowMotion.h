#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Throw-motion settings; kept, not read after loading.
class CComponentThrowMotion : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_value1 = 0.0f;
    int m_value2 = 0;
    float m_value3 = 0.0f;
    float m_value4 = 0.0f;
    float m_value5 = 0.0f;
    int m_value6 = 0;
    int m_value7 = 0;
};
