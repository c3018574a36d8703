#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "game/objects/CContainerSegment.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// A highway of repeated scenery segments.
class CComponentHighway : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerSegment> m_segments;
    vitrel::core::stringc m_name;
    /// The running value the highway resets to.
    float m_startValue = 0.0f;
    /// Added to the position at which segments are placed.
    vitrel::core::vector3d<float> m_offset;
};
