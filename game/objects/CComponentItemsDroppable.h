#pragma once

#include "game/objects/CContainerItemsToDrop.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// What an object drops.
class CComponentItemsDroppable : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Set: the list decides; clear: the level's drop manager does.
    bool m_useList = false;
    std::vector<CContainerItemsToDrop> m_items;
};
