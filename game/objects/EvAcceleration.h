#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

/// A motion reading: three rates and three smoothed angle changes. Raised with all six values 0
/// when a control switches its gyroscope use, so that the gyroscope look starts again from rest.
class EvAcceleration : public IEvent
{
public:
    static constexpr std::uint32_t ID = 16;

    EvAcceleration(float x, float y, float z, float a1, float a2, float a3)
        : IEvent(ID), m_values{x, y, z, a1, a2, a3}
    {
    }

    std::uint32_t GetSize() const override { return sizeof(EvAcceleration); }

    float m_values[6];
};
