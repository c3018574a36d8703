#pragma once

#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The zones a meta zone groups.
class CComponentMetaZone : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Zone numbers.
    std::vector<int> m_zones;
};
