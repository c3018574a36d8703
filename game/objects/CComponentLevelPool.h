#pragma once

#include "game/objects/CContainerPool.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The level's object pools.
class CComponentLevelPool : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerPool> m_pools;
};
