#pragma once

#include "game/objects/IEvent.h"

/// An event with one parameter after its id: an integer or a pointer (zones raise id 36 with the
/// `CGameObject*` and id 37 with the waypoint they are about to delete). The parameter is
/// pointer-wide, so the object is 16 bytes in the 64-bit build; events are never stored or sent.
class EvGenericParam : public IEvent
{
public:
    EvGenericParam(std::uint32_t id, void* param) : IEvent(id), m_param(param) {}

    std::uint32_t GetSize() const override { return sizeof(EvGenericParam); }

    void* m_param;
};
