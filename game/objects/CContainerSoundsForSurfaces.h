#pragma once

#include "game/objects/CContainerSurfaceSoundList.h"

#include <vector>

class CMemoryStream;

/// The footstep sounds of one surface type.
class CContainerSoundsForSurfaces
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// A value of the script enumeration "CollisionTypes".
    int m_surface = 0;
    std::vector<CContainerSurfaceSoundList> m_sounds;
};
