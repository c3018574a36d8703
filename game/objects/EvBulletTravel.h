#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IEvent.h"

#include <cstdint>

class CGameObject;

/// One step of a bullet's or projectile's flight, queued on the global event manager so that
/// every targetable actor can test the step against its hit bodies. Holds two object pointers,
/// so it is larger in the 64-bit build than a 32-bit one; it still fits an event queue slot.
class EvBulletTravel : public IEvent
{
public:
    static constexpr std::uint32_t ID = 27;

    EvBulletTravel() : IEvent(ID) {}

    std::uint32_t GetSize() const override { return sizeof(EvBulletTravel); }

    /// Position at the start of the step.
    vitrel::core::vector3d<float> m_from{0.0f, 0.0f, 0.0f};
    /// Position at the end of the step.
    vitrel::core::vector3d<float> m_to{0.0f, 0.0f, 0.0f};
    float m_damage = 0.0f;
    /// A damage type: 3 explosive ammunition, 13 rockets, 15 ordinary rounds.
    std::int32_t m_damageType = 0;
    /// Radius of the step's capsule; 0 for bullets.
    float m_radius = 0.0f;
    /// Who fired; null when nobody did.
    CGameObject* m_shooter = nullptr;
    /// The moving object.
    CGameObject* m_bullet = nullptr;
    /// The launch's time stamp, advanced with the flight (multiplayer lag compensation).
    std::int32_t m_timestamp = 0;
};
