#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

/// A stick deflection: the movement stick raises it as id 12 (x and y in -1..1, right and down
/// positive), the look control as id 10 (the look delta).
class EvStickMove : public IEvent
{
public:
    static constexpr std::uint32_t ID_MOVE = 12;
    static constexpr std::uint32_t ID_LOOK = 10;

    EvStickMove(std::uint32_t id, float x, float y) : IEvent(id), m_x(x), m_y(y) {}

    std::uint32_t GetSize() const override { return sizeof(EvStickMove); }

    float m_x;
    float m_y;
};
