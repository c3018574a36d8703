#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One kind of jump.
class CContainerJump
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 10;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Played when the jump starts.
    vitrel::core::stringc m_animation;
    /// Enters the jump's trajectory.
    float m_trajectory = 0.0f;
    /// Playback speed; negative plays backwards.
    float m_speed = 0.0f;
};
