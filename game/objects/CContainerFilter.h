#pragma once

#include "game/objects/CContainerFilterNode.h"

#include <vector>

class CMemoryStream;

/// A bone mask of an animation filter: a list of bones with their weights. A plain value.
class CContainerFilter
{
public:
    /// The fewest bytes one element occupies in a stream (an empty list's count).
    static constexpr int kMinBytes = 4;

    /// Reads an int count m and m nodes; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    std::vector<CContainerFilterNode> nodes;
};
