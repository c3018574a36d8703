#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Tutorial settings; kept, not read after loading.
class CComponentTutorial : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_values[8] = {};
};
