#pragma once

#include <pthread.h>

namespace qoro
{

/// A plain (not recursive) POSIX mutex. Results of lock and unlock calls are ignored.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    /// True exactly when the mutex was free and is now held by the caller.
    bool TryLock();

private:
    pthread_mutex_t m_mutex;
};

/// Holds a `Mutex` for the lifetime of the guard.
class ScopedLock
{
public:
    explicit ScopedLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~ScopedLock() { m_mutex.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace qoro
