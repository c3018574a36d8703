#pragma once

#include "game/objects/CContainerPrimaryWeapon.h"
#include "game/objects/CContainerSecondaryWeapon.h"

#include <vector>

class CMemoryStream;

/// A random weapon set for soldiers.
class CContainerWeaponVariation
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 8;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerPrimaryWeapon> m_primary;
    std::vector<CContainerSecondaryWeapon> m_secondary;
};
