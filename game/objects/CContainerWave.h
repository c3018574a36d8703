#pragma once

#include "game/objects/CContainerEnemy.h"

#include <vector>

class CMemoryStream;

/// A spawn wave.
class CContainerWave
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 12;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerEnemy> m_enemies;
    int m_value1 = 0;
    int m_value2 = 0;
};
