#pragma once

#include "game/objects/IEvent.h"

/// An event with no payload: only its id carries meaning.
class EvGeneric : public IEvent
{
public:
    explicit EvGeneric(std::uint32_t id) : IEvent(id) {}

    std::uint32_t GetSize() const override { return sizeof(EvGeneric); }
};
