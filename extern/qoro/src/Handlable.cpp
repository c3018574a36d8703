/*
 * Changes and reads the reference count under the object's own mutex; a release at 0 is ignored.
 */
#include "extern/qoro/src/Handlable.h"

namespace qoro
{

void Handlable::Retain()
{
    ScopedLock lock(m_mutex);
    ++m_refCount;
}

void Handlable::Release()
{
    ScopedLock lock(m_mutex);
    if (m_refCount > 0)
        --m_refCount;
}

int32_t Handlable::GetRefCount()
{
    ScopedLock lock(m_mutex);
    return m_refCount;
}

} // namespace qoro
