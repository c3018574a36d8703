#pragma once

#include "game/objects/IEvent.h"

#include <cstdint>

/// The movement stick was let go (id 13); no payload.
class EvStickReleased : public IEvent
{
public:
    static constexpr std::uint32_t ID = 13;

    EvStickReleased() : IEvent(ID) {}

    std::uint32_t GetSize() const override { return sizeof(EvStickReleased); }
};
