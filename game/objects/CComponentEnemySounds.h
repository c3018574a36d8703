#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// An enemy's voice.
class CComponentEnemySounds : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// A value of the script enumeration "EnemySoundGroups".
    int m_soundGroup = 0;
    bool m_flag = false;
};
