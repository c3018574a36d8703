#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A jump zone.
class CComponentJumpZone : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    bool m_flag = false;
    /// Times the zone may still switch to its cinematic camera.
    int m_cameraSwitches = 0;
};
