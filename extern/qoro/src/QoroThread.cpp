/*
 * Repeats a callback on a pthread with a paced sleep between passes. The constructor starts the
 * thread, whose start routine leads through Update into _Update; that loop reads the run flags
 * under the lock on each pass. Stop clears the flags and joins, and the destructor relies on it.
 */
#include "extern/qoro/src/QoroThread.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroTime.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace qoro
{

namespace
{

// Milliseconds of a span in seconds, truncated toward zero and saturated to the 32-bit range.
int32_t TruncatedMs(double seconds)
{
    const double ms = seconds * 1000.0;
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(ms))
        return 0;
    if (ms >= 2147483647.0)
        return INT32_MAX;
    if (ms <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(ms);
}

} // namespace

void* funcUpdate(void* thread)
{
    QoroThread::Update(thread);
    return nullptr;
}

QoroThread::QoroThread(QoroThreadCallback callback, void* first, void* second, const char* name)
    : m_callback(callback), m_first(first), m_second(second), m_active(true), m_running(true),
      m_lastPassStart(0.0), m_name(), m_thread(), m_hasThread(false)
{
    if (!callback)
    {
        QORO_ASSERT_FAILED("QoroThread", "No callback defined, no thread created\n");
        m_running = false;
        return;
    }
    std::strncpy(m_name, name ? name : "QoroThread", sizeof(m_name) - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    m_name[sizeof(m_name) - 1] = '\0';
    // The new thread may run before this call returns, so every member the loop reads must be set
    // by now.
    if (pthread_create(&m_thread, nullptr, funcUpdate, this) != 0)
    {
        QORO_PRINT(1, "Error in Creating thread\n\n");
        return;
    }
    m_hasThread = true;
}

QoroThread::~QoroThread()
{
    Stop();
}

void QoroThread::Stop()
{
    {
        // The lock is released before the join: the loop needs it to see the cleared flag, and
        // holding it would block both threads.
        ScopedLock lock(m_lock);
        m_active = false;
        m_running = false;
    }
    if (m_hasThread)
    {
        pthread_join(m_thread, nullptr);
        m_hasThread = false;
    }
}

void QoroThread::Sleep(unsigned ms)
{
    usleep(ms * 1000u);
}

pthread_t QoroThread::GetCurThreadId()
{
    return pthread_self();
}

int QoroThread::Update(void* thread)
{
    static_cast<QoroThread*>(thread)->_Update();
    return 0;
}

int QoroThread::ComputeSleepMs(double passStart, double passEnd, double lastPassStart)
{
    // Passes 90 ms apart with 20 ms of work give 200 - 90 - 20 = 90. On the first pass the last
    // start is 0.0, so the interval saturates and the sleep is 1 ms. The 64-bit sum keeps
    // saturated values from overflowing.
    int64_t d = 200 - static_cast<int64_t>(TruncatedMs(passStart - lastPassStart)) -
                static_cast<int64_t>(TruncatedMs(passEnd - passStart));
    if (d <= 0)
        d = 1;
    else if (d >= 100)
        d = 100;
    return static_cast<int>(d);
}

void QoroThread::_Update()
{
    for (;;)
    {
        bool running;
        bool active;
        {
            ScopedLock lock(m_lock);
            running = m_running;
            active = m_active;
        }
        if (!running)
            return;
        const double t0 = _GetTime();
        // The callback runs without the lock, so a long pass does not keep Stop from clearing the
        // flags.
        if (active)
            m_callback(m_first, m_second);
        const double t1 = _GetTime();
        const double p = m_lastPassStart;
        m_lastPassStart = t0;
        Sleep(static_cast<unsigned>(ComputeSleepMs(t0, t1, p)));
    }
}

} // namespace qoro
