#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

/// A finger went down inside the touch screen's area (`m_bPressed` true), or any finger went up or
/// was cancelled (`m_bPressed` false). Raised by the touch screen for every report it drains.
class EvTouchScreenPress : public IEvent
{
public:
    static constexpr std::uint32_t ID = 4;

    EvTouchScreenPress(std::int16_t x, std::int16_t y, std::int32_t touchId, bool pressed)
        : IEvent(ID), m_x(x), m_y(y), m_touchId(touchId), m_bPressed(pressed)
    {
    }

    std::uint32_t GetSize() const override { return sizeof(EvTouchScreenPress); }

    /// Game coordinates in pixels.
    std::int16_t m_x;
    std::int16_t m_y;
    /// The platform's contact id; tells simultaneous fingers apart.
    std::int32_t m_touchId;
    bool m_bPressed;
};
