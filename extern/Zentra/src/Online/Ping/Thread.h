#pragma once

#include <atomic>
#include <pthread.h>

/// A worker thread that runs Kernel() again and again until stopped. Start and Stop are called
/// from the owning thread; the thread is joined exactly once, by Stop.
class Thread
{
public:
    Thread();
    /// The subclass stops its thread in its own destructor: Finish cannot run from here.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Prepare(), then the thread. 0 when it runs; -1 when Prepare failed, the thread could not be
    /// created or one is already running.
    int Start();
    /// Sets the stop flag and joins the thread after its current step, then Finish(). 0 when done
    /// or when already stopped (nothing happens then); -1 when the join failed.
    int Stop();
    /// True between a successful Start and the join in Stop.
    bool IsCurrectThreadRunning() const { return m_bRunning; }

protected:
    virtual int Prepare() = 0;
    /// One step of the thread's work; called on the worker thread.
    virtual int Kernel() = 0;
    virtual int Finish() = 0;

    bool IsStopRequested() const { return m_bStop.load(); }

private:
    static void* threadfun(void* object);
    void Run();

    pthread_t m_thread;
    std::atomic<bool> m_bStop;
    // Whether a started thread still waits for its join; owner thread only.
    bool m_bRunning;
};
