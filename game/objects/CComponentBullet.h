#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"
#include <vector>

class CMemoryStream;

/// A bullet's settings.
class CComponentBullet : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    int m_values1[5] = {};
    std::vector<int> m_list;
    int m_values2[3] = {};
    float m_floats[2] = {};
    bool m_flag = false;
};
