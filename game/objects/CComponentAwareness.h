#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// What an actor sees and how near its targets are.
class CComponentAwareness : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// View distance while calm (world units).
    float m_calmViewDistance = 0.0f;
    /// Degrees, full width of the view cone while calm.
    float m_calmFieldOfView = 0.0f;
    float m_alertViewDistance = 0.0f;
    /// Degrees, full width of the view cone while alerted.
    float m_alertFieldOfView = 0.0f;
    /// Within it (horizontally) a candidate is noticed whatever the actor faces.
    float m_senseDistance = 0.0f;
    /// In attack range below it; in close range below 0.8 times it.
    float m_attackRange = 0.0f;
    float m_meleeRange = 0.0f;
    /// Height of the eye point, in percent of the actor's height.
    float m_eyeHeightPercent = 0.0f;
    /// Read and kept; unused.
    float m_unused = 0.0f;
};
