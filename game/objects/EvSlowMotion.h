#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

/// The slow-motion button: a tap, or a drag with its vector in screen pixels (y growing downward).
/// The HUD raises it, and a script's forward jump raises the drag (0, −50).
class EvSlowMotion : public IEvent
{
public:
    static constexpr std::uint32_t ID = 26;

    EvSlowMotion(bool tapped, int dragX, int dragY)
        : IEvent(ID), m_tapped(tapped), m_dragX(dragX), m_dragY(dragY)
    {
    }

    std::uint32_t GetSize() const override { return sizeof(EvSlowMotion); }

    bool m_tapped;
    int m_dragX;
    int m_dragY;
};
