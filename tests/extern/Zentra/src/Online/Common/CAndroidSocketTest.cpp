#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSocketFactory.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <string>
#include <thread>

namespace
{

// Resolves "hostN" to 10.0.N.0 and counts the lookups; every other name fails. The socket layer
// calls the resolver without its lock (a lookup blocks), so threads may count at once.
struct FakeResolver
{
    // The counter is one static for the whole process and keeps its value between tests, which is
    // why SetUp sets it to zero.
    static std::atomic<int>& Count()
    {
        static std::atomic<int> calls{0};
        return calls;
    }
    static int Calls() { return Count().load(); }
    static bool Resolve(const char* name, unsigned char address[4])
    {
        // Counted before the name is checked, so failed lookups count too.
        ++Count();
        if (std::strncmp(name, "host", 4) != 0)
            return false;
        address[0] = 10;
        address[1] = 0;
        // atoi stops at the first non-digit, so "host1xxx" gives 1. The cast keeps the low eight
        // bits: "host257" would give 1 as well.
        address[2] = static_cast<unsigned char>(std::atoi(name + 4));
        address[3] = 0;
        return true;
    }
};

class ZentraSocketLayer : public testing::Test
{
protected:
    void SetUp() override
    {
        CAndroidSocket::Startup();
        FakeResolver::Count() = 0;
        // Must be well above 10000: a socket that was never started has start time 0, and 50000 -
        // 0 has to lie past the ten second lookup window.
        FakeClock::Now() = 50000;
        ZT_API_SET_TIME_SOURCE(&FakeClock::Read);
    }
    void TearDown() override
    {
        CAndroidSocket::SetResolver(nullptr);
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }
    // The caller owns the socket the factory returns; the unique_ptr frees it even when an ASSERT
    // leaves the test early.
    static std::unique_ptr<ZentraSocket> MakeSocket(const char* host, int port)
    {
        return std::unique_ptr<ZentraSocket>(ZentraSocketFactory::GetSocket(host, port, nullptr));
    }
};

// Reads the bytes as unsigned, so that octets above 127 do not print as negative numbers. The
// entry must be non-null and hold at least one address.
std::string AddressOf(hostent* entry)
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(entry->h_addr_list[0]);
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

TEST_F(ZentraSocketLayer, HostNameLengthLimit)
{
    CAndroidSocket::SetResolver(&FakeResolver::Resolve);
    auto socket = MakeSocket("x", 80);
    // 5 + 1020 = 1025 characters, one over the limit. The lookup count of 0 shows that the name is
    // refused before the resolver is called.
    std::string tooLong = "host1" + std::string(1020, 'x');
    ASSERT_EQ(1025u, tooLong.size());
    EXPECT_EQ(nullptr, socket->GetHostByName(tooLong.c_str()));
    EXPECT_EQ(0, FakeResolver::Calls());
    std::string longest = "host1" + std::string(1019, 'x');
    EXPECT_NE(nullptr, socket->GetHostByName(longest.c_str()));
    EXPECT_EQ(1, FakeResolver::Calls());
    EXPECT_EQ(nullptr, socket->GetHostByName(nullptr));
}

// The ping worker resolves on its own thread while the main thread may restart the online
// services (which clears the host cache); it must only ever hold a copy of the address.
TEST_F(ZentraSocketLayer, AddressCopiesSurviveTheCacheBeingClearedOnAnotherThread)
{
    CAndroidSocket::SetResolver(&FakeResolver::Resolve);
    std::atomic<bool> stop(false);
    std::atomic<int> wrong(0);
    std::thread worker(
        [&]
        {
            // The worker has a socket of its own, so the two threads meet only in what the layer
            // shares.
            auto socket = MakeSocket("x", 80);
            while (!stop.load())
            {
                // Zeroed every round, so that a call which reports success without writing the
                // address is counted as wrong.
                unsigned char address[4] = {0, 0, 0, 0};
                if (!socket->ResolveHostAddress("host7", address) || address[0] != 10 || address[2] != 7)
                    ++wrong;
            }
        });
    auto socket = MakeSocket("x", 80);
    // Each round fills the cache and empties it again, so the worker's lookups can meet it in
    // either state. The record itself is not read here, only compared with null.
    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_NE(nullptr, socket->GetHostByName("host7"));
        CAndroidSocket::Clearup();
    }
    stop = true;
    worker.join();
    EXPECT_EQ(0, wrong.load());
    unsigned char address[4] = {1, 1, 1, 1};
    EXPECT_FALSE(socket->ResolveHostAddress(nullptr, address));
    EXPECT_FALSE(socket->ResolveHostAddress("unknown", address));
}

TEST_F(ZentraSocketLayer, CacheAnswersRepeatedNamesAndKeepsFourRecords)
{
    CAndroidSocket::SetResolver(&FakeResolver::Resolve);
    auto socket = MakeSocket("x", 80);
    testing::internal::CaptureStdout();
    hostent* first = socket->GetHostByName("host1");
    hostent* again = socket->GetHostByName("host1");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, FakeResolver::Calls());
    EXPECT_NE(std::string::npos, out.find("GetHostByName() Existed host1"));
    EXPECT_EQ(4, first->h_length);
    EXPECT_STREQ("host1", first->h_name);
    EXPECT_EQ(nullptr, first->h_addr_list[1]);

    // host1 is cached already, so three more lookups fill the four records and bring the count to
    // 4.
    hostent* records[4] = {first, socket->GetHostByName("host2"), socket->GetHostByName("host3"),
                           socket->GetHostByName("host0")};
    EXPECT_EQ(4, FakeResolver::Calls());
    // The address 10.0.0.0 keeps all four bytes, zeros included.
    EXPECT_EQ("10.0.0.0", AddressOf(records[3]));

    hostent* fifth = socket->GetHostByName("host5");
    ASSERT_NE(nullptr, fifth);
    EXPECT_EQ("10.0.5.0", AddressOf(fifth));
    socket->GetHostByName("host5");
    EXPECT_EQ(6, FakeResolver::Calls()) << "a fifth name is not cached";
    const char* expected[] = {"10.0.1.0", "10.0.2.0", "10.0.3.0", "10.0.0.0"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], AddressOf(records[i]));
    // Still answered from its record with the count at 6, so the uncached lookups of host5 pushed
    // nothing out.
    EXPECT_EQ(records[1], socket->GetHostByName("host2"));
    EXPECT_EQ(6, FakeResolver::Calls());
    EXPECT_EQ(nullptr, socket->GetHostByName("unknown"));
}

TEST_F(ZentraSocketLayer, UncachedRecordIsNotChangedByAnotherSocketsLookup)
{
    CAndroidSocket::SetResolver(&FakeResolver::Resolve);
    auto first = MakeSocket("host5", 80);
    auto second = MakeSocket("host6", 80);
    for (const char* name : {"host1", "host2", "host3", "host4"})
        ASSERT_NE(nullptr, first->GetHostByName(name));
    // Both names miss the full cache; each socket must keep the address it resolved until it
    // resolves again, since it connects on a later poll.
    hostent* mine = first->GetHostByName("host5");
    hostent* theirs = second->GetHostByName("host6");
    ASSERT_NE(nullptr, mine);
    ASSERT_NE(nullptr, theirs);
    EXPECT_EQ("10.0.5.0", AddressOf(mine));
    EXPECT_STREQ("host5", mine->h_name);
    EXPECT_EQ("10.0.6.0", AddressOf(theirs));
}

TEST_F(ZentraSocketLayer, SystemResolverHandlesDottedAddresses)
{
    // No fake is installed here. A dotted address is converted without asking a name server, so
    // the test needs no network.
    auto socket = MakeSocket("x", 80);
    hostent* entry = socket->GetHostByName("127.0.0.1");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("127.0.0.1", AddressOf(entry));
}

TEST_F(ZentraSocketLayer, SelectAndSendToRefuseBadArguments)
{
    auto socket = MakeSocket("127.0.0.1", 80);
    EXPECT_EQ(-1, socket->Select(0));
    EXPECT_EQ(-1, socket->Select(1));
    ASSERT_EQ(1, socket->CreateSocket());
    EXPECT_EQ(-1, socket->Select(2));
    EXPECT_EQ(0, socket->SendTo("x", 1, nullptr, 7));
    EXPECT_EQ(1, socket->CloseSocket());
    EXPECT_EQ(-1, socket->GetDescriptor());
    // Closing twice is allowed: the descriptor is already -1 and the call still returns 1.
    EXPECT_EQ(1, socket->CloseSocket());
}

TEST_F(ZentraSocketLayer, ConnectsToALoopbackServerAndEndsInBlockingMode)
{
    // The server is never pumped. The kernel completes the handshake from the listen queue, so the
    // connect succeeds without an accept.
    LoopbackServer server;
    auto socket = MakeSocket("127.0.0.1", server.Port());
    ASSERT_EQ(1, socket->CreateSocket());
    int result = 0;
    // ConnectByName returns 0 while it is working and also when it has failed, so the loop has to
    // watch m_connectProgress too; the step cap ends a hang. The server's port comes from
    // MakeSocket, not from the 1 passed here.
    for (int step = 0; step < 100000 && result == 0 && socket->m_connectProgress != ECP_FAILED; ++step)
        result = socket->ConnectByName("127.0.0.1", 1);
    ASSERT_EQ(1, result);
    EXPECT_EQ(ECP_CONNECTED, socket->m_connectProgress);
    // A closed descriptor fails this check as well: fcntl then returns -1, which has the
    // O_NONBLOCK bit set.
    EXPECT_EQ(0, fcntl(socket->GetDescriptor(), F_GETFL, 0) & O_NONBLOCK);
    EXPECT_EQ(0, socket->Connect()) << "a finished connect reports success once";
}

TEST_F(ZentraSocketLayer, RefusedConnectClosesTheDescriptor)
{
    int port = UnusedLoopbackPort();
    auto socket = MakeSocket("127.0.0.1", port);
    ASSERT_EQ(1, socket->CreateSocket());
    for (int step = 0; step < 100000 && socket->m_connectProgress != ECP_FAILED; ++step)
        ASSERT_EQ(0, socket->ConnectByName("127.0.0.1", port));
    EXPECT_EQ(ECP_FAILED, socket->m_connectProgress);
    EXPECT_EQ(ESS_FAILED, socket->GetState());
    EXPECT_EQ(-1, socket->GetDescriptor());
}

// A socket whose connect never becomes writable, as with a host that never answers.
class SilentSocket : public CAndroidSocket
{
public:
    SilentSocket(int port) : CAndroidSocket("127.0.0.1", port, nullptr) {}
    int Select(int kind) override
    {
        // Holds back only the wait of a running connect; in other states the real Select answers,
        // so the connect starts normally.
        return m_connectProgress == ECP_IN_PROGRESS ? 0 : CAndroidSocket::Select(kind);
    }
};

TEST_F(ZentraSocketLayer, ConnectFailsOnlyAfterThirtySeconds)
{
    LoopbackServer server;
    SilentSocket socket(server.Port());
    ASSERT_EQ(1, socket.CreateSocket());
    ASSERT_EQ(0, socket.ConnectByName("127.0.0.1", 0));
    ASSERT_EQ(ECP_IN_PROGRESS, socket.m_connectProgress);
    // The connect began at 50000. At 80000 exactly 30000 have passed, which is still in time;
    // 80001 is the first moment that fails and closes the descriptor.
    FakeClock::Now() += 30000;
    EXPECT_EQ(0, socket.Connect());
    EXPECT_EQ(ECP_IN_PROGRESS, socket.m_connectProgress);
    EXPECT_NE(-1, socket.GetDescriptor());
    FakeClock::Now() += 1;
    EXPECT_EQ(0, socket.Connect());
    EXPECT_EQ(ECP_FAILED, socket.m_connectProgress);
    EXPECT_EQ(ESS_FAILED, socket.GetState());
    EXPECT_EQ(-1, socket.GetDescriptor());
}

TEST_F(ZentraSocketLayer, ConnectByNameRetriesResolutionOnlyWithinTenSecondsOfStart)
{
    CAndroidSocket::SetResolver(&FakeResolver::Resolve);
    // Never started: the start time is 0, long past.
    auto neverStarted = MakeSocket("unknown", 80);
    ASSERT_EQ(1, neverStarted->CreateSocket());
    EXPECT_EQ(0, neverStarted->ConnectByName("unknown", 80));
    EXPECT_EQ(ECP_FAILED, neverStarted->m_connectProgress);
    EXPECT_EQ(-1, neverStarted->GetDescriptor());

    auto started = MakeSocket("unknown", 80);
    started->Start();
    ASSERT_EQ(1, started->CreateSocket());
    // 59999 - 50000 = 9999 is inside the window, so the failed lookup leaves the state at
    // ECP_NOT_STARTED for another try. At 60000 the difference of 10000 already ends it, unlike
    // the connect limit, which still waits at exactly 30000.
    FakeClock::Now() += 9999;
    EXPECT_EQ(0, started->ConnectByName("unknown", 80));
    EXPECT_EQ(ECP_NOT_STARTED, started->m_connectProgress);
    FakeClock::Now() += 1;
    EXPECT_EQ(0, started->ConnectByName("unknown", 80));
    EXPECT_EQ(ECP_FAILED, started->m_connectProgress);
}

TEST_F(ZentraSocketLayer, SendTraceShowsTheCountNotTheBytes)
{
    LoopbackServer server;
    auto socket = MakeSocket("127.0.0.1", server.Port());
    ASSERT_EQ(1, socket->CreateSocket());
    int result = 0;
    for (int step = 0; step < 100000 && result == 0 && socket->m_connectProgress != ECP_FAILED; ++step)
        result = socket->ConnectByName("127.0.0.1", 0);
    ASSERT_EQ(1, result);
    // Capturing starts after the connect, so the output checked holds only what Send traces.
    testing::internal::CaptureStdout();
    EXPECT_EQ(21, socket->Send("user=me&pass=hunter22", 21));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, out.find("hunter22"));
    EXPECT_NE(std::string::npos, out.find("[21]"));
}

} // namespace
