#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

class CGameObject;

/// A bullet or projectile hit an actor; delivered at once on the global event manager.
class EvBulletHit : public IEvent
{
public:
    static constexpr std::uint32_t ID = 28;

    explicit EvBulletHit(CGameObject* bullet) : IEvent(ID), m_bullet(bullet) {}

    std::uint32_t GetSize() const override { return sizeof(EvBulletHit); }

    /// The object that hit.
    CGameObject* m_bullet;
};
