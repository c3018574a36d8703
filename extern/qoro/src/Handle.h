#pragma once

#include <cstdint>

namespace qoro
{

class Handlable;
class QoroEngineInternal;

/// Base of the handle values the game holds instead of pointers: an object id (−1 invalid), the
/// object pointer cached when the handle was made, and the time stamp of the object's slot that
/// lets a lookup trust that pointer. `m_engine` is the address of the engine's singleton pointer,
/// so a handle sees when the engine is gone and then does nothing.
class Handle
{
public:
    virtual ~Handle() = default;

    virtual int64_t GetId() const { return m_id; }
    virtual Handlable* GetObjectPointer() const { return m_object; }
    virtual void GetTimeStamp(uint32_t& stamp, uint32_t& slot) const
    {
        stamp = m_timeStamp;
        slot = m_timeStampSlot;
    }
    virtual void SetTimeStamp(uint32_t stamp, uint32_t slot)
    {
        m_timeStamp = stamp;
        m_timeStampSlot = slot;
    }

    /// Compares ids only.
    bool operator==(const Handle& other) const { return m_id == other.m_id; }
    bool operator!=(const Handle& other) const { return m_id != other.m_id; }

protected:
    Handle(int64_t id, QoroEngineInternal** engine, Handlable* object, uint32_t stamp, uint32_t slot)
        : m_id(id), m_timeStamp(stamp), m_timeStampSlot(slot), m_object(object), m_engine(engine)
    {
    }
    Handle(const Handle&) = default;
    Handle& operator=(const Handle&) = default;

    /// The engine reference is set and the engine it names still exists.
    bool EngineExists() const { return m_engine && *m_engine; }

    int64_t m_id;
    uint32_t m_timeStamp;
    uint32_t m_timeStampSlot;
    Handlable* m_object;
    QoroEngineInternal** m_engine;
};

/// The kinds of counted handle: each kind keeps its objects' references through the engine's
/// counting calls of that kind.
enum class HandleKind
{
    Data,
    Emitter
};

/// A handle that holds a reference to its object. Copies, assignments and destruction keep the
/// object's reference count; a dropped data-source reference queues the data source for the next
/// sources pass. `DataHandle` and `EmitterHandle` name its two kinds (aliases, not derived classes,
/// so the engine's counting calls take the handle's own type even while it is being destroyed).
template <HandleKind Kind>
class CountedHandle : public Handle
{
public:
    /// The invalid handle: id −1, no engine, no object.
    CountedHandle();
    /// Takes a reference: `Retain` on a non-null `object`, else a lookup by id.
    CountedHandle(int64_t id, QoroEngineInternal** engine, Handlable* object, uint32_t stamp, uint32_t slot);
    CountedHandle(const CountedHandle& other);
    CountedHandle& operator=(const CountedHandle& other);
    ~CountedHandle() override;

private:
    void IncreaseRefCount();
    void DecreaseRefCount();
};

extern template class CountedHandle<HandleKind::Data>;
extern template class CountedHandle<HandleKind::Emitter>;

/// Handle of a data source.
using DataHandle = CountedHandle<HandleKind::Data>;
/// Handle of an emitter, with the same reference rules as `DataHandle`.
using EmitterHandle = CountedHandle<HandleKind::Emitter>;

} // namespace qoro
