#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A waypoint path to follow.
class CComponentFollowWaypoint : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Advance per update: speed × elapsed ms × 0.001.
    int m_speed = 0;
    /// Id of the first waypoint; negative: no path.
    int m_startWaypoint = 0;
};
