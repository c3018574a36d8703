#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Dog-fight minigame settings.
class CComponentDogFight : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    bool m_flag = false;
};
