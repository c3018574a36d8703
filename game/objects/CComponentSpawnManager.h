#pragma once

#include "game/objects/CContainerWave.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// Spawn-manager waves; kept, not read after loading.
class CComponentSpawnManager : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<int> m_values;
    std::vector<CContainerWave> m_waves;
};
