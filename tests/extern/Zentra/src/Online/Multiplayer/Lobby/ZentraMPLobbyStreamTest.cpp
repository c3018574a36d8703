#include "extern/Zentra/src/Online/Ping/ZentraPing.h"

#include "LobbyClientFixture.h"

#include <atomic>
#include <fcntl.h>
#include <random>
#include <sys/syscall.h>

namespace
{

/// Caps the bytes one send() call of this test program writes (0: no cap, -1: nothing goes).
struct ShortWrites
{
    static std::atomic<int>& Limit()
    {
        static std::atomic<int> limit(0);
        return limit;
    }
};

} // namespace

// The test program's own send(): the same system call, cut to the cap when one is set.
extern "C" ssize_t send(int descriptor, const void* data, size_t length, int flags)
{
    int limit = ShortWrites::Limit().load();
    if (limit < 0)
        length = 0;
    else if (limit > 0 && length > static_cast<size_t>(limit))
        length = static_cast<size_t>(limit);
    return syscall(SYS_sendto, descriptor, data, length, flags, nullptr, 0);
}

namespace
{

TEST_F(LobbyClient, HostileStreamsEndInANetworkError)
{
    for (unsigned int seed = 1; seed <= 12; ++seed)
    {
        m_client.reset();
        MakeClient();
        LogIn();
        std::mt19937 random(seed);
        Bytes noise(1500 + seed * 100);
        for (unsigned char& byte : noise)
            byte = static_cast<unsigned char>(random());
        // Every other stream starts with a plausible frame so that garbage also reaches dispatch.
        if (seed % 2 == 0)
            noise = Concat(
                Frame(Message(static_cast<int>(random() % 140), Bytes(noise.begin(), noise.begin() + 40))),
                noise);
        std::size_t offset = 0;
        while (offset < noise.size())
        {
            std::size_t piece = 1 + random() % 300;
            if (piece > noise.size() - offset)
                piece = noise.size() - offset;
            m_server.TrySend(Bytes(noise.begin() + static_cast<long>(offset),
                                   noise.begin() + static_cast<long>(offset + piece)));
            offset += piece;
            for (int i = 0; i < 3; ++i)
                m_client->Update();
        }
        m_server.CloseClient();
        bool reported = false;
        for (int i = 0; i < 20000 && !reported; ++i)
        {
            m_client->Update();
            for (const std::string& call : m_observer.calls)
                reported = reported || call == "network error -2";
        }
        EXPECT_TRUE(reported) << "seed " << seed;
        EXPECT_EQ(ZentraMPBase::kDisconnected, m_client->m_ClientStatus) << "seed " << seed;
        m_observer.calls.clear();
    }
}

TEST_F(LobbyClient, TruncatedAndOversizedFrames)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"prefix cut in half", Hex("00")},
        {"body cut short", Hex("00 20 01 02 00 00 00 11 00")},
        {"largest prefix", Hex("FF FF 01 02")},
        {"prefix of 4097", Hex("10 01")},
    };
    for (const Case& c : cases)
    {
        m_client.reset();
        MakeClient();
        LogIn();
        m_server.TrySend(c.bytes);
        for (int i = 0; i < 4; ++i)
            m_client->Update();
        m_server.CloseClient();
        for (int i = 0; i < 1000 && m_observer.calls.empty(); ++i)
            m_client->Update();
        // Reported on the update that finds the failure and on every later one.
        ASSERT_FALSE(m_observer.calls.empty()) << c.name;
        for (const std::string& call : m_observer.calls)
            EXPECT_EQ("network error -2", call) << c.name;
        m_observer.calls.clear();
    }
}

TEST_F(LobbyClient, PartlyWrittenPacketsAreFinishedInOrder)
{
    LogIn();
    // Every write takes at most 1000 bytes, as a busy connection may.
    ShortWrites::Limit() = 1000;
    std::string first(2500, 'a');
    std::string third(3000, 'c');
    first[0] = 'A';
    third[2999] = 'C';
    m_client->mpSendSetUserParameter(&first[0], 2500);
    m_client->mpSendGetPlayerCounter();
    m_client->m_ClientStatus = ZentraMPBase::kLoggedIn;
    m_client->mpSendSetUserParameter(&third[0], 3000);
    ShortWrites::Limit() = 0;

    Bytes expectedFirst = Concat(Message(36, Hex("09 C4")), Bytes(first.begin(), first.end()));
    Bytes expectedThird = Concat(Message(36, Hex("0B B8")), Bytes(third.begin(), third.end()));
    EXPECT_EQ(ToHex(expectedFirst), ToHex(NextRequest()));
    EXPECT_EQ(ToHex(Message(101)), ToHex(NextRequest()));
    EXPECT_EQ(ToHex(expectedThird), ToHex(NextRequest()));
    EXPECT_TRUE(m_client->GetConnection()->isConnected());
    EXPECT_FALSE(m_client->GetConnection()->HasOutgoingPackets());
}

// A full send buffer holds a request at the head of the queue; the next update sends it and the
// one queued behind it, in order, so neither request runs into the time-out.
TEST_F(LobbyClient, HeldPacketGoesOutOnTheNextUpdate)
{
    LogIn();
    ShortWrites::Limit() = -1;
    m_client->mpSendLeaveLobby();
    m_client->m_ClientStatus = ZentraMPBase::kLoggedIn;
    m_client->mpSendGetPlayerCounter();
    ShortWrites::Limit() = 0;
    EXPECT_TRUE(m_client->GetConnection()->HasOutgoingPackets());
    m_client->Update();
    EXPECT_FALSE(m_client->GetConnection()->HasOutgoingPackets());
    EXPECT_EQ(ToHex(Message(19)), ToHex(NextRequest()));
    EXPECT_EQ(ToHex(Message(101)), ToHex(NextRequest()));
}

// The lobby server stops reading: the requests fill the connection until one is held, the game's
// thread never waits in a send, and the request time-out ends the connection.
TEST_F(LobbyClient, AServerThatStopsReadingNeverHoldsTheClient)
{
    LogIn();
    Connection* connection = m_client->GetConnection();
    const int descriptor = connection->GetSocket()->GetDescriptor();
    ASSERT_NE(0, fcntl(descriptor, F_GETFL, 0) & O_NONBLOCK) << "a send on this socket could block";
    std::string value(4000, 'v');
    int sends = 0;
    while (sends < 20000 && !connection->HasOutgoingPackets())
    {
        m_client->m_ClientStatus = ZentraMPBase::kLoggedIn;
        m_client->mpSendSetUserParameter(&value[0], 4000);
        ++sends;
    }
    ASSERT_TRUE(connection->HasOutgoingPackets()) << sends << " requests all went out";
    m_client->Update();
    EXPECT_TRUE(connection->isConnected());
    EXPECT_TRUE(connection->HasOutgoingPackets());
    EXPECT_TRUE(m_observer.calls.empty());

    LobbyClock::Now() += 18001;
    m_client->Update();
    EXPECT_EQ("function error 16434", m_observer.Joined());
    EXPECT_EQ(ZentraMPBase::kDisconnected, m_client->m_ClientStatus);
}

TEST_F(LobbyClient, PingWorkerRunsWhileConnected)
{
    MakeClient(m_server.Url().c_str());
    Connect();
    ZentraPing* worker = m_client->GetPingWorker();
    ASSERT_NE(nullptr, worker);
    // A second confirmation starts no second worker.
    Deliver(Frame(Message(2)));
    EXPECT_EQ(worker, m_client->GetPingWorker());
    m_client->Update();
    EXPECT_GE(m_client->m_iPing, -2);

    m_client->mpDisconnect();
    EXPECT_EQ(nullptr, m_client->GetPingWorker());
    EXPECT_EQ(-1, m_client->m_iPing);
}

TEST_F(LobbyClient, NoAddressNoPingWorker)
{
    Connect();
    EXPECT_EQ(nullptr, m_client->GetPingWorker());
    m_client->Update();
    EXPECT_EQ(-1, m_client->m_iPing);
}

} // namespace
