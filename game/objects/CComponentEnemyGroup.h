#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The AI group an actor belongs to.
class CComponentEnemyGroup : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Id of the AI group.
    int m_groupId = 0;
};
