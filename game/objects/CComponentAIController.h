#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// Settings of the level's AI controller.
class CComponentAIController : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Percentage of the registered enemies kept as a count (at least 1).
    int m_percentage = 0;
};
