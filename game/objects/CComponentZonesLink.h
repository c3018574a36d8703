#pragma once

#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The two zones a portal joins.
class CComponentZonesLink : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    int m_zone1 = 0;
    int m_zone2 = 0;
    /// Copied into the portal's state beside the base visible flag.
    bool m_option = false;
    int m_value = 0;
};
