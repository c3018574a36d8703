#pragma once

#include <cstdint>

namespace vitrel
{

/// Holds the intrusive reference count of an engine object. Not thread-safe: engine objects are
/// grabbed and dropped on the main thread only.
class IReferenceCountedBase
{
public:
    /// Adds one reference.
    void grab() const { ++m_referenceCounter; }

    /// The current number of references.
    std::int32_t getReferenceCount() const { return m_referenceCounter; }

protected:
    /// The creator holds the first reference; a factory that wraps the new object in an intrusive
    /// pointer at once may start from 0 instead.
    explicit IReferenceCountedBase(std::int32_t initialCount = 1) : m_referenceCounter(initialCount) {}
    IReferenceCountedBase(const IReferenceCountedBase&) : m_referenceCounter(1) {}
    IReferenceCountedBase& operator=(const IReferenceCountedBase&) { return *this; }
    ~IReferenceCountedBase() = default;

    mutable std::int32_t m_referenceCounter;
};

/// Base of the reference-counted engine objects. Interfaces mixed into several bases derive from it
/// virtually so that one count exists per object.
class IReferenceCounted : public IReferenceCountedBase
{
public:
    IReferenceCounted() = default;
    explicit IReferenceCounted(std::int32_t initialCount) : IReferenceCountedBase(initialCount) {}
    virtual ~IReferenceCounted() = default;

    /// Removes one reference. On the last one, calls `onDelete` and then deletes the object;
    /// returns true exactly then. Dropping an object whose count is already 0 is a caller error.
    bool drop() const
    {
        if (--m_referenceCounter == 0)
        {
            IReferenceCounted* self = const_cast<IReferenceCounted*>(this);
            self->onDelete();
            delete self;
            return true;
        }
        return false;
    }

protected:
    /// Runs once, before any destructor, while the whole object and its virtual operations are
    /// still intact.
    virtual void onDelete() {}
};

/// Lets boost::intrusive_ptr hold any reference-counted engine object.
inline void intrusive_ptr_add_ref(const IReferenceCounted* object)
{
    object->grab();
}

inline void intrusive_ptr_release(const IReferenceCounted* object)
{
    object->drop();
}

} // namespace vitrel
