#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

/// One hit stage of a destroyable: the damage it takes to reach it, its clip and its sound.
class CContainerHitProperty
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_threshold = 0;
    vitrel::core::stringc m_hitAnimation;
    vitrel::core::stringc m_hitSound;
};
