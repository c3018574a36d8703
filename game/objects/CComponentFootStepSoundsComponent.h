#pragma once

#include "game/objects/CContainerSoundsForSurfaces.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// Footstep sounds by surface.
class CComponentFootStepSoundsComponent : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_value = 0;
    std::vector<CContainerSoundsForSurfaces> m_surfaces;
};
