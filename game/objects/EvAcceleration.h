#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

/// A motion reading: three rates and three smoothed angle changes. Raised with all six values 0
/// when a control switches its gyroscope use, so that the gyroscope look starts again from rest.
class EvAcceleration : public IEvent
{
public:
    static constexpr std::uint32_t ID = 16;
    /// The gyroscope look reading: yaw angle in `m_values[3]`, pitch angle in `m_values[4]`.
    static constexpr std::uint32_t ID_LOOK = 15;

    EvAcceleration(float x, float y, float z, float a1, float a2, float a3)
        : IEvent(ID), m_values{x, y, z, a1, a2, a3}
    {
    }
    EvAcceleration(std::uint32_t id, float x, float y, float z, float a1, float a2, float a3)
        : IEvent(id), m_values{x, y, z, a1, a2, a3}
    {
    }

    std::uint32_t GetSize() const override { return sizeof(EvAcceleration); }

    float m_values[6];
};
