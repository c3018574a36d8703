#pragma once

#include "game/objects/CContainerSoundsBack.h"
#include "game/objects/CContainerSoundsFront.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// Music states switched when the player crosses a portal.
class CComponentSoundPortal : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerSoundsFront> m_front;
    std::vector<CContainerSoundsBack> m_back;
};
