#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerGrenadeSound.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// Grenade settings; kept, not read after loading.
class CComponentGrenade : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_value1 = 0;
    float m_value2 = 0.0f;
    int m_values[3] = {};
    bool m_option = false;
    int m_value3 = 0;
    vitrel::core::stringc m_name1;
    vitrel::core::stringc m_name2;
    std::vector<CContainerGrenadeSound> m_sounds;
};
