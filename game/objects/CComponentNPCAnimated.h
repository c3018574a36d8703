#pragma once

#include "game/objects/CContainerAnimFile.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The animation files of a non-player character.
class CComponentNPCAnimated : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerAnimFile> m_files;
};
