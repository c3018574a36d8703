/*
 * Checks the engine's threading and memory helpers: how long a worker thread sleeps between
 * passes, how it starts and stops, how readers and writers exclude each other, and that memory
 * blocks arrive zeroed. The pacing is tested as a pure calculation on made-up times. The tests
 * with real threads avoid relying on exact timing: they wait for a signal under a generous limit,
 * or judge by what the other thread saw when it got in.
 */
#include "extern/qoro/src/AccessController.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{

using qoro::AccessController;
using qoro::QoroThread;

TEST(QoroThreadPacing, SleepFollowsPassIntervalAndWork)
{
    // Spans in whole milliseconds (a quarter millisecond is added so truncation lands on them);
    // an interval of -1 marks the first pass, whose previous start is 0.0.
    struct Case
    {
        const char* what;
        double intervalMs;
        double workMs;
        int expected;
    };
    // The interval runs from the previous start to this one, and the work from this start to its
    // end. After the first pass the expected values match 200 - interval - work, held between 1
    // and 100: 130 and 30 give 40, 61 and 60 give 79, and 31 and 30 give 139, which is cut to 100.
    const Case cases[] = {
        {"first pass", -1, 0, 1},
        {"idle after a 1 ms sleep", 1, 0, 100},
        {"idle after a 100 ms sleep", 100, 0, 100},
        {"30 ms work after a 1 ms sleep", 31, 30, 100},
        {"30 ms work after a 100 ms sleep", 130, 30, 40},
        {"30 ms work after a 40 ms sleep", 70, 30, 100},
        {"60 ms work after a 1 ms sleep", 61, 60, 79},
        {"60 ms work after a 79 ms sleep", 139, 60, 1},
        {"250 ms work", 100, 250, 1},
        {"clock went backwards", -1000, 0, 100},
        {"huge forward jump saturates", 1e12, 0, 1},
    };
    // At this size a double still resolves about a quarter of a microsecond, far finer than the
    // quarter millisecond added to each span.
    const double t = 1700000000.0;
    for (const Case& c : cases)
    {
        const bool first = c.intervalMs == -1;
        const double start = first ? t : t + (c.intervalMs + 0.25) / 1000.0;
        const double end = start + (c.workMs + 0.25) / 1000.0;
        EXPECT_EQ(QoroThread::ComputeSleepMs(start, end, first ? 0.0 : t), c.expected) << c.what;
    }
}

TEST(QoroThread, NameIsKeptUpTo63Characters)
{
    auto noop = [](void*, void*) {};
    const std::string longName(70, 'n');
    QoroThread named(noop, nullptr, nullptr, longName.c_str());
    // Seven of the 70 characters are cut off. Comparing whole strings checks the length as well as
    // the content.
    EXPECT_EQ(std::string(named.GetName()), std::string(63, 'n'));
    QoroThread unnamed(noop, nullptr, nullptr, nullptr);
    EXPECT_STREQ(unnamed.GetName(), "QoroThread");
}

TEST(QoroThread, NullCallbackCreatesNoThread)
{
    // The message is printed while the thread object is constructed, so the capture has to begin
    // before that.
    testing::internal::CaptureStdout();
    QoroThread thread(nullptr, nullptr, nullptr, "x");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[QORO W1] Assertion failed (QoroThread:"), std::string::npos);
    EXPECT_NE(out.find("No callback defined, no thread created\n"), std::string::npos);
    EXPECT_FALSE(thread.HasThread());
    thread.Stop(); // nothing to wait for
}

// Shared between the test and the worker thread: the mutex guards both the count and the thread
// id, and the condition is signalled after each pass.
struct PassLog
{
    std::mutex mutex;
    std::condition_variable changed;
    int passes = 0;
    std::thread::id thread;
};

TEST(QoroThread, RunsPassesWithItsArgumentsAndStopsForGood)
{
    // Declared before the thread object and so destroyed after it, because the callback reaches
    // both this and the number below through plain pointers.
    PassLog log;
    int second = 42;
    auto callback = [](void* first, void* secondArg)
    {
        auto* passLog = static_cast<PassLog*>(first);
        EXPECT_EQ(*static_cast<int*>(secondArg), 42);
        std::lock_guard<std::mutex> lock(passLog->mutex);
        ++passLog->passes;
        passLog->thread = std::this_thread::get_id();
        passLog->changed.notify_all();
    };
    QoroThread thread(callback, &log, &second, "test");
    ASSERT_TRUE(thread.HasThread());
    {
        // The first pass runs at once; its sleep is 1 ms, so a second follows quickly.
        std::unique_lock<std::mutex> lock(log.mutex);
        // The wait releases the mutex, which lets the callback in to count. Ten seconds is only
        // the limit before the test gives up.
        ASSERT_TRUE(log.changed.wait_for(lock, std::chrono::seconds(10), [&] { return log.passes >= 2; }));
        EXPECT_NE(log.thread, std::this_thread::get_id());
    }
    // The block above has already released the log's mutex. Holding it here could block a running
    // pass that Stop has to wait for.
    thread.Stop();
    EXPECT_FALSE(thread.HasThread());
    int afterStop;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        afterStop = log.passes;
    }
    thread.Stop(); // a second stop is harmless
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.passes, afterStop);
}

TEST(QoroAccessController, WriterWaitsForReaderAndReaderForWriter)
{
    for (const bool readerFirst : {true, false})
    {
        AccessController access;
        std::atomic<bool> released{false};
        std::atomic<bool> sawRelease{false};
        if (readerFirst)
            access.GetReadAccess();
        else
            access.GetWriteAccess();
        std::thread other(
            [&]
            {
                if (readerFirst)
                {
                    access.GetWriteAccess();
                    // Read while access is still held. Getting in too early would therefore record
                    // false.
                    sawRelease = released.load();
                    access.ReleaseWriteAccess();
                }
                else
                {
                    access.GetReadAccess();
                    sawRelease = released.load();
                    access.ReleaseReadAccess();
                }
            });
        // Give the other thread a fair chance to try while access is held, without a timed wait:
        // the result is checked from what it saw when it got in.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        // Must come before the release. The other way round, the other thread could get in between
        // the two steps and see false although the controller did its job.
        released = true;
        if (readerFirst)
            access.ReleaseReadAccess();
        else
            access.ReleaseWriteAccess();
        other.join();
        EXPECT_TRUE(sawRelease.load())
            << (readerFirst ? "writer entered during a read" : "reader entered during a write");
        EXPECT_EQ(access.GetReaderCount(), 0);
        EXPECT_EQ(access.GetWriterCount(), 0);
    }
}

TEST(QoroAccessController, ReadersShareAccess)
{
    AccessController access;
    access.GetReadAccess();
    std::thread other(
        [&]
        {
            access.GetReadAccess(); // must not wait for the first reader
            access.ReleaseReadAccess();
        });
    // The first read access is still held during the join, so if readers shut each other out this
    // would hang instead of reporting a failure.
    other.join();
    EXPECT_EQ(access.GetReaderCount(), 1);
    access.ReleaseReadAccess();
}

TEST(QoroMutex, TryLockReportsWhetherItGotTheLock)
{
    qoro::Mutex mutex;
    EXPECT_TRUE(mutex.TryLock());
    // Starts as true, so the check passes only if the other thread really was refused. The attempt
    // is made on a second thread because a lock that admits its owner again would answer true on
    // this one.
    bool otherGot = true;
    std::thread other([&] { otherGot = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGot);
    mutex.Unlock();
}

TEST(QoroMemory, BlocksAreZeroFilledAndNullFreeIsAllowed)
{
    // Runs through the five ways to allocate, with and without memory type and source location,
    // plus the C form; all must return zeroed memory.
    for (int form = 0; form < 5; ++form)
    {
        unsigned char* block = nullptr;
        switch (form)
        {
        case 0:
            block = static_cast<unsigned char*>(QoroAlloc(257));
            break;
        case 1:
            block = static_cast<unsigned char*>(QoroAlloc(257, qoro::QORO_MEM_DEFAULT));
            break;
        case 2:
            block = static_cast<unsigned char*>(QoroAlloc(257, __FILE__, "test", __LINE__));
            break;
        case 3:
            block = static_cast<unsigned char*>(
                QoroAlloc(257, qoro::QORO_MEM_DEFAULT, __FILE__, "test", __LINE__));
            break;
        default:
            block = static_cast<unsigned char*>(QoroAlloc_c(257, __FILE__, "test", __LINE__));
            break;
        }
        ASSERT_NE(block, nullptr);
        for (int i = 0; i < 257; ++i)
            ASSERT_EQ(block[i], 0) << "form " << form << " byte " << i;
        // Dirties the block before it is freed. If the next round is handed the same memory, its
        // zeros must come from the allocator and not from leftovers.
        std::memset(block, 0xAB, 257);
        // A block from the C form goes back through the matching C function.
        if (form == 4)
            QoroFree_c(block);
        else
            QoroFree(block);
    }
    QoroFree(nullptr);
    QoroFree_c(nullptr);
}

} // namespace
