/*
 * Keeps an object's reference count in step with the handles that name it: construction and
 * copying add a reference, destruction and overwriting drop one. The counting goes through the
 * engine call for the handle's kind, or straight to the object when a new handle is given its
 * pointer, and is skipped once the engine is gone.
 */
#include "extern/qoro/src/Handle.h"

#include "extern/qoro/src/Handlable.h"
#include "extern/qoro/src/QoroEngineInternal.h"

namespace qoro
{

template <HandleKind Kind>
CountedHandle<Kind>::CountedHandle() : Handle(-1, nullptr, nullptr, 0, 0)
{
}

template <HandleKind Kind>
CountedHandle<Kind>::CountedHandle(int64_t id, QoroEngineInternal** engine, Handlable* object, uint32_t stamp,
                                   uint32_t slot)
    : Handle(id, engine, object, stamp, slot)
{
    if (!EngineExists())
        return;
    if (object)
        object->Retain();
    else
        IncreaseRefCount();
}

template <HandleKind Kind>
CountedHandle<Kind>::CountedHandle(const CountedHandle& other) : Handle(other)
{
    if (EngineExists())
        IncreaseRefCount();
}

template <HandleKind Kind>
CountedHandle<Kind>& CountedHandle<Kind>::operator=(const CountedHandle& other)
{
    // Self-assignment would drop the reference before taking it again, letting the count touch 0
    // in between.
    if (this == &other)
        return *this;
    // The old reference is dropped before the base assignment overwrites the id and engine needed
    // to find it.
    if (EngineExists())
        DecreaseRefCount();
    Handle::operator=(other);
    if (EngineExists())
        IncreaseRefCount();
    return *this;
}

template <HandleKind Kind>
CountedHandle<Kind>::~CountedHandle()
{
    if (EngineExists())
        DecreaseRefCount();
}

template <HandleKind Kind>
void CountedHandle<Kind>::IncreaseRefCount()
{
    if constexpr (Kind == HandleKind::Data)
        (*m_engine)->IncreaseDataObjectRefCount(*this);
    else
        (*m_engine)->IncreaseEmitterObjectRefCount(*this);
}

template <HandleKind Kind>
void CountedHandle<Kind>::DecreaseRefCount()
{
    if constexpr (Kind == HandleKind::Data)
        (*m_engine)->DecreaseDataObjectRefCount(*this);
    else
        (*m_engine)->DecreaseEmitterObjectRefCount(*this);
}

// The member bodies are visible only here, so a further kind needs its own instantiation.
template class CountedHandle<HandleKind::Data>;
template class CountedHandle<HandleKind::Emitter>;

} // namespace qoro
