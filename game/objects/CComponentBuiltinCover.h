#pragma once

#include "game/objects/CContainerCoverPoint.h"
#include "game/objects/IComponentBase.h"
#include <vector>

class CMemoryStream;

/// The object's cover points.
class CComponentBuiltinCover : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerCoverPoint> m_coverPoints;
};
