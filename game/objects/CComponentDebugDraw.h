#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Debug drawing settings.
class CComponentDebugDraw : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_value = 0;
};
