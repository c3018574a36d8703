#pragma once

#include <cstdint>

/// A typed game event: a numeric id and a payload in the concrete class. Events are plain values
/// that live on the raiser's stack or as a byte copy in a manager's queue; they are never deleted
/// through this interface, hence no virtual destructor. Concrete events hold no owning members.
class IEvent
{
public:
    explicit IEvent(std::uint32_t id) : m_id(id) {}

    /// The byte size of the concrete event object, id and payload included; it must fit an
    /// `EventManager::EventHolder` slot.
    virtual std::uint32_t GetSize() const = 0;

    std::uint32_t m_id;

protected:
    IEvent(const IEvent&) = default;
    IEvent& operator=(const IEvent&) = default;
    ~IEvent() = default;
};
