#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Melee fight settings.
class CComponentMeleeCombat : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    bool m_flag = false;
    /// Plays the boss sound while the fight lasts.
    bool m_bossSound = false;
};
