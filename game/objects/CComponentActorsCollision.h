#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// An actor's collision capsule.
class CComponentActorsCollision : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_radius = 0.0f;
    /// Standing height.
    float m_height = 0.0f;
    float m_crouchHeight = 0.0f;
};
