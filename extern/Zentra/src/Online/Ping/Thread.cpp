/*
 * Runs a subclass's Kernel in a loop on one pthread: Start calls Prepare on the caller's thread
 * and then creates the worker, whose loop ends once Stop has set the atomic flag, after which Stop
 * joins it and calls Finish.
 */
#include "extern/Zentra/src/Online/Ping/Thread.h"

#include "extern/Zentra/src/Online/Common/Porting.h"

Thread::Thread() : m_thread(), m_bStop(true), m_bRunning(false) {}

Thread::~Thread() = default;

int Thread::Start()
{
    if (m_bRunning)
        return -1;
    if (Prepare() < 0)
        return -1;
    // Cleared before the thread exists, because Run tests it first and would otherwise return
    // without a single step.
    m_bStop = false;
    if (pthread_create(&m_thread, nullptr, &Thread::threadfun, this) != 0)
    {
        m_bStop = true;
        return -1;
    }
    m_bRunning = true;
    return 0;
}

int Thread::Stop()
{
    if (m_bStop.exchange(true))
        return 0;
    if (m_bRunning)
    {
        m_bRunning = false;
        if (pthread_join(m_thread, nullptr) != 0)
        {
            Finish();
            return -1;
        }
    }
    Finish();
    return 0;
}

void* Thread::threadfun(void* object)
{
    static_cast<Thread*>(object)->Run();
    // The thread's exit value.
    return reinterpret_cast<void*>(1);
}

void Thread::Run()
{
    ZT_DEBUG_OUT("PthredSelf: %d\n", static_cast<int>(pthread_self() & 0x7FFFFFFF));
    while (!m_bStop.load())
        Kernel();
}
