#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Alerting soldiers when hit.
class CComponentAffectable : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Soldier AIs of the zone within this distance are alerted.
    float m_radius = 0.0f;
};
