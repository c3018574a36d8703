#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

/// A finger moved, wherever it lies. Raised by the touch screen for every move report it drains.
class EvTouchScreenMove : public IEvent
{
public:
    static constexpr std::uint32_t ID = 5;

    EvTouchScreenMove(std::int16_t x, std::int16_t y, std::int32_t touchId)
        : IEvent(ID), m_x(x), m_y(y), m_touchId(touchId)
    {
    }

    std::uint32_t GetSize() const override { return sizeof(EvTouchScreenMove); }

    /// Game coordinates in pixels.
    std::int16_t m_x;
    std::int16_t m_y;
    /// The platform's contact id.
    std::int32_t m_touchId;
};
