#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerAnimFile_.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The player's animations.
class CComponentPlayerAnimation : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    std::vector<CContainerAnimFile_> m_files;
};
