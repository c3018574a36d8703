#pragma once

#include "game/objects/CContainerJump.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The kinds of jump of an actor.
class CComponentJump : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerJump> m_jumps;
};
