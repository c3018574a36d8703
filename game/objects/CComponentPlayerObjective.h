#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// An objective the player walks to.
class CComponentPlayerObjective : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Becomes the current objective when its component initialises.
    bool m_current = false;
    /// Object whose objective follows this one; 0 or less for none.
    int m_nextObjective = 0;
    /// Distance within which the player has reached the objective.
    float m_radius = 0.0f;
};
