#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// An item the player can pick up.
class CComponentPickableItem : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// A value of the script enumeration "PickableType".
    int m_pickableType = 0;
    int m_weaponType = 0;
    int m_ammunitionKind = 0;
    /// Template id of the weapon given.
    int m_weapon = 0;
    /// A value of the script enumeration "PickableIcon".
    int m_icon = 0;
    vitrel::core::stringc m_name1;
    vitrel::core::stringc m_name2;
    /// Ammunition added; 0 or less adds none.
    int m_amount = 0;
    int m_value = 0;
    /// Pick-up distance.
    float m_radius = 0.0f;
    vitrel::core::stringc m_name3;
    vitrel::core::stringc m_name4;
    vitrel::core::stringc m_name5;
};
