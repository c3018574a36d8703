#pragma once

#include "extern/qoro/src/Mutex.h"

#include <cstdint>

namespace qoro
{

/// The engine's reader/writer gate. Waiters poll with a 1 ms sleep; writers get no preference
/// (readers keep entering while a writer waits); neither access is re-entrant, so a thread that
/// holds one kind of access must never ask for the other on the same controller.
class AccessController
{
public:
    AccessController() = default;
    ~AccessController() = default;
    AccessController(const AccessController&) = delete;
    AccessController& operator=(const AccessController&) = delete;

    void GetReadAccess();
    void ReleaseReadAccess();
    void GetWriteAccess();
    void ReleaseWriteAccess();

    /// Current counts, read under the controller's lock (for diagnostics and tests).
    int32_t GetReaderCount();
    int32_t GetWriterCount();

private:
    int32_t m_readers = 0;
    int32_t m_writer = 0;
    Mutex m_lock;
};

/// Read access for the lifetime of the guard.
class ScopedReadAccess
{
public:
    explicit ScopedReadAccess(AccessController& access) : m_access(access) { m_access.GetReadAccess(); }
    ~ScopedReadAccess() { m_access.ReleaseReadAccess(); }
    ScopedReadAccess(const ScopedReadAccess&) = delete;
    ScopedReadAccess& operator=(const ScopedReadAccess&) = delete;

private:
    AccessController& m_access;
};

/// Write access for the lifetime of the guard.
class ScopedWriteAccess
{
public:
    explicit ScopedWriteAccess(AccessController& access) : m_access(access) { m_access.GetWriteAccess(); }
    ~ScopedWriteAccess() { m_access.ReleaseWriteAccess(); }
    ScopedWriteAccess(const ScopedWriteAccess&) = delete;
    ScopedWriteAccess& operator=(const ScopedWriteAccess&) = delete;

private:
    AccessController& m_access;
};

} // namespace qoro
