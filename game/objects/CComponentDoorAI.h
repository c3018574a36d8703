#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Door AI settings; kept, not read after loading.
class CComponentDoorAI : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_value = 0;
    vitrel::core::stringc m_name1;
    vitrel::core::stringc m_name2;
};
