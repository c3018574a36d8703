#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A growing decal.
class CComponentDecal : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Uniform start scale.
    float m_startScale = 0.0f;
    /// The target scale is drawn between min and max.
    float m_targetScaleMin = 0.0f;
    float m_targetScaleMax = 0.0f;
    /// Milliseconds; the grow time is drawn between min and max.
    int m_growTimeMin = 0;
    /// Milliseconds.
    int m_growTimeMax = 0;
};
