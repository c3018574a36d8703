/*
 * Keeps a reader count and a writer count under one mutex, which is held only while a count is
 * checked or changed and not for the length of an access, so each Get call needs its matching
 * Release.
 */
#include "extern/qoro/src/AccessController.h"

#include <unistd.h>

namespace qoro
{

void AccessController::GetReadAccess()
{
    for (;;)
    {
        m_lock.Lock();
        if (m_writer == 0)
            break;
        m_lock.Unlock();
        usleep(1000);
    }
    // The loop leaves with m_lock still held, so no writer can enter between the check and this
    // increment.
    ++m_readers;
    m_lock.Unlock();
}

void AccessController::ReleaseReadAccess()
{
    ScopedLock lock(m_lock);
    --m_readers;
}

void AccessController::GetWriteAccess()
{
    for (;;)
    {
        m_lock.Lock();
        if (m_writer == 0 && m_readers == 0)
            break;
        m_lock.Unlock();
        usleep(1000);
    }
    m_writer = 1;
    m_lock.Unlock();
}

void AccessController::ReleaseWriteAccess()
{
    ScopedLock lock(m_lock);
    --m_writer;
}

int32_t AccessController::GetReaderCount()
{
    ScopedLock lock(m_lock);
    return m_readers;
}

int32_t AccessController::GetWriterCount()
{
    ScopedLock lock(m_lock);
    return m_writer;
}

} // namespace qoro
