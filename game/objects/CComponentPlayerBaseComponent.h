#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The player's health regeneration (single player).
class CComponentPlayerBaseComponent : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Health regained per second.
    float m_healthPerSecond = 0.0f;
    /// Milliseconds after the last damage before health is regained.
    float m_delay = 0.0f;
};
