#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IEvent.h"

/// A noise at a position (event 35): soldiers whose distance to it is below `m_radius` hear it.
class EvMakeNoise : public IEvent
{
public:
    static constexpr std::uint32_t kId = 35;

    EvMakeNoise(const vitrel::core::vector3d<float>& position, int radius)
        : IEvent(kId), m_position(position), m_radius(radius)
    {
    }
    std::uint32_t GetSize() const override { return sizeof(EvMakeNoise); }

    vitrel::core::vector3d<float> m_position;
    /// World units.
    int m_radius;
};
