#pragma once

#include "engine/core/vector3d.h"

#include <cstdint>

class CGameObject;

/// One hit given to an object through `CGameObject::ReceiveDamage`: how much, of which kind, from
/// which weapon and where, and by whom.
class CDamage
{
public:
    float m_amount = 0.0f;
    std::int32_t m_damageType = 0;
    /// −1: no weapon.
    std::int32_t m_weaponId = -1;
    std::int32_t m_hitPart = 0;
    vitrel::core::vector3d<float> m_sourcePosition{0.0f, 0.0f, 0.0f};
    /// The attacker's multiplayer player index; 0 outside a match.
    std::int32_t m_attackerIndex = 0;
    std::int32_t m_value1 = -1;
    std::int32_t m_value2 = 1;
    /// Null: no attacker.
    CGameObject* m_attacker = nullptr;
    bool m_flags[3] = {false, false, false};
};
