#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A waypoint of a path.
class CComponentWaypoint : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The waypoint's id.
    int m_id = 0;
    /// Initial enabled state.
    bool m_enabled = false;
    vitrel::core::vector3d<float> m_position;
    /// Id of the following waypoint; negative ends the path.
    int m_next = 0;
    /// Read by the waypoint users.
    bool m_options[5] = {};
    /// Read by the waypoint users.
    float m_value = 0.0f;
    /// Read by the waypoint users.
    bool m_option = false;
};
