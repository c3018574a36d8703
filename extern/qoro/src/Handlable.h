#pragma once

#include "extern/qoro/src/Mutex.h"

#include <cstdint>

namespace qoro
{

/// Reference-counted base of the objects that handles name (data sources and emitters). The count
/// is the number of live handles that found the object; it never goes below 0.
class Handlable
{
public:
    explicit Handlable(int64_t id) : m_id(id), m_refCount(0), m_timeStampSlot(0) {}
    virtual ~Handlable() = default;
    Handlable(const Handlable&) = delete;
    Handlable& operator=(const Handlable&) = delete;

    /// Adds one reference, under `m_mutex`.
    virtual void Retain();
    /// Removes one reference when there is one, under `m_mutex`.
    virtual void Release();

    int32_t GetRefCount();

    int64_t m_id;
    int32_t m_refCount;
    /// Time-stamp slot 0..15 given at creation.
    int32_t m_timeStampSlot;
    /// Guards `m_refCount` and, in derived classes, most of their fields.
    Mutex m_mutex;
};

} // namespace qoro
