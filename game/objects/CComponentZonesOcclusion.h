#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The two zones of an occlusion pair.
class CComponentZonesOcclusion : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_zone1 = 0;
    int m_zone2 = 0;
};
