#pragma once

#include "extern/qoro/src/Mutex.h"

#include <pthread.h>

namespace qoro
{

/// Callback of a `QoroThread`, called once per pass with the two arguments given at construction.
typedef void (*QoroThreadCallback)(void* first, void* second);

/// Runs a callback over and over on a thread of its own. After each pass it sleeps 200 ms less the
/// previous pass-to-pass interval and less the pass's own work, kept within 1..100 ms. The object
/// owns the thread: destroying it stops the thread and waits for it.
class QoroThread
{
public:
    /// Starts the thread at once. A null callback or a failed thread creation is reported and
    /// leaves the object without a thread. `name` is kept up to 63 characters; null gives "QoroThread".
    QoroThread(QoroThreadCallback callback, void* first, void* second, const char* name);
    ~QoroThread();
    QoroThread(const QoroThread&) = delete;
    QoroThread& operator=(const QoroThread&) = delete;

    /// Ends the loop after the current pass and its sleep and waits for the thread. The callback is
    /// not called again once this returns. Safe to call more than once.
    void Stop();

    static void Sleep(unsigned ms);
    static pthread_t GetCurThreadId();
    /// Runs the loop of `thread` (a `QoroThread*`) until it is stopped; returns 0.
    static int Update(void* thread);

    /// The sleep in ms after a pass that started at `passStart` and ended at `passEnd`, when the
    /// previous pass started at `lastPassStart` (seconds of the engine clock).
    static int ComputeSleepMs(double passStart, double passEnd, double lastPassStart);

    const char* GetName() const { return m_name; }
    /// True while a thread was started and not yet joined.
    bool HasThread() const { return m_hasThread; }

private:
    void _Update();

    QoroThreadCallback m_callback;
    void* m_first;
    void* m_second;
    Mutex m_lock;
    bool m_active;
    bool m_running;
    double m_lastPassStart;
    char m_name[64];
    pthread_t m_thread;
    bool m_hasThread;
};

/// Start routine of every `QoroThread`.
void* funcUpdate(void* thread);

} // namespace qoro
