#pragma once

#include "game/objects/CContainerBulletCategory.h"

#include <vector>

class CMemoryStream;

/// One starting ammunition set.
class CContainerAmmo
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 4;

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerBulletCategory> m_categories;
};
