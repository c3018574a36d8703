/*
 * Checks the ICMP echo code on two levels. The packet tests call static functions on byte arrays
 * and compare them with a separately written checksum and hand-built datagrams, so they need no
 * network. The worker tests run the real thread against loopback: Start, poll the echo time, then
 * Stop or delete. They share a fixture that brings the socket layer up and down around each test,
 * and those that must ping skip themselves where no ICMP socket can be opened.
 */
#include "extern/Zentra/src/Online/Ping/ZentraPing.h"

#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"

#include "tests/extern/Zentra/src/Online/Multiplayer/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// RFC 1071 over the wire bytes as big-endian words, an odd last byte padded with a zero byte;
// returned as the two bytes that go on the wire.
Bytes StandardChecksum(const Bytes& bytes)
{
    // The 32-bit sum lets carries pile up in its upper half, so they can be folded back in once at
    // the end instead of after each addition.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        sum += (static_cast<std::uint32_t>(bytes[i]) << 8) | (i + 1 < bytes.size() ? bytes[i + 1] : 0);
    // One fold can produce a new carry, hence the loop: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, and
    // only the second pass brings it down to 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    sum = ~sum & 0xFFFF;
    return {static_cast<unsigned char>(sum >> 8), static_cast<unsigned char>(sum & 0xFF)};
}

TEST(ZentraPingPackets, EchoRequestBytes)
{
    unsigned char request[ZentraPing::kRequestSize];
    ZentraPing::BuildEchoRequest(request, 123, 0x0102, 0x0A0B0C0D);
    Bytes bytes(request, request + sizeof(request));
    EXPECT_EQ("08 00", ToHex(Bytes(bytes.begin(), bytes.begin() + 2)));
    // Bytes 2 and 3 hold the checksum and are checked below. Identifier 123 goes out as 7B 00 and
    // sequence 0x0102 as 02 01, least significant byte first; the send time follows four zero
    // bytes, at offset 12.
    EXPECT_EQ("7B 00 02 01 00 00 00 00 0D 0C 0B 0A", ToHex(Bytes(bytes.begin() + 4, bytes.begin() + 16)));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(0x20 + i, bytes[16 + i]) << i;
    // The checksum is defined over the message with its own field set to zero, so the field is
    // cleared in a copy before recomputing.
    Bytes zeroed = bytes;
    zeroed[2] = zeroed[3] = 0;
    EXPECT_EQ(ToHex(StandardChecksum(zeroed)), ToHex(Bytes(bytes.begin() + 2, bytes.begin() + 4)));
    // A correct checksum makes the whole message sum to zero.
    EXPECT_EQ("00 00", ToHex(StandardChecksum(bytes)));
}

TEST(ZentraPingPackets, ChecksumStoredInWireOrder)
{
    for (const char* text :
         {"00 01 F2 03 F4 F5 F6 F7", "FF FF", "01", "45 00 00 73 00 00 40 00 40 11", "AB CD EF"})
    {
        Bytes bytes = Hex(text);
        std::uint16_t checksum = ZentraPing::in_cksum(bytes.data(), static_cast<int>(bytes.size()));
        // The low byte is taken as the first byte on the wire. For "01" the padded word 0x0100
        // inverts to FE FF, so in_cksum has to return 0xFFFE.
        Bytes stored = {static_cast<unsigned char>(checksum & 0xFF),
                        static_cast<unsigned char>(checksum >> 8)};
        EXPECT_EQ(ToHex(StandardChecksum(bytes)), ToHex(stored)) << text;
    }
}

// An echo reply: type, identifier and sequence least significant byte first, the echoed time.
Bytes IcmpReply(int type, int identifier, int sequence, int sendTime, int payload = 32)
{
    // The checksum bytes stay zero, yet such replies are expected as REPLY_OWN below: the parser
    // must not depend on the checksum.
    Bytes icmp = {static_cast<unsigned char>(type),
                  0,
                  0,
                  0,
                  static_cast<unsigned char>(identifier & 0xFF),
                  static_cast<unsigned char>(identifier >> 8),
                  static_cast<unsigned char>(sequence & 0xFF),
                  static_cast<unsigned char>(sequence >> 8),
                  0,
                  0,
                  0,
                  0};
    // Shifting as unsigned keeps negative times well defined: -5 is 0xFFFFFFFB and is appended as
    // FB FF FF FF.
    for (int i = 0; i < 4; ++i)
        icmp.push_back(static_cast<unsigned char>(static_cast<unsigned int>(sendTime) >> (8 * i)));
    for (int i = 0; i < payload; ++i)
        icmp.push_back(static_cast<unsigned char>(0x20 + i));
    return icmp;
}

Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes Ipv4Header(int ttl, int words = 5)
{
    Bytes header = Hex("45 00 00 44 00 00 00 00 40 01 00 00 7F 00 00 02 7F 00 00 01");
    // The low half of byte 0 is the header length in 32-bit words, and byte 8 is the TTL. Six
    // words give 24 bytes, the last four filled with 0x01, the no-operation option, so a parser
    // that assumes 20 bytes would read the ICMP part from the wrong place.
    header[0] = static_cast<unsigned char>(0x40 | words);
    header[8] = static_cast<unsigned char>(ttl);
    header.resize(static_cast<std::size_t>(words) * 4, 0x01);
    return header;
}

TEST(ZentraPingPackets, ReplyParser)
{
    // Expected results also cover what a rejected datagram leaves behind. A foreign message still
    // reports sequence and TTL but a send time of 0, and the TTL is -1 when no IP header was read.
    // "header only" keeps TTL 64 because the IP part is complete even though no ICMP part follows.
    struct Case
    {
        const char* name;
        Bytes datagram;
        bool withIp;
        int identifier;
        ZentraPing::EReplyKind kind;
        int sequence;
        int ttl;
        int sendTime;
    } cases[] = {
        {"raw reply", Concat(Ipv4Header(64), IcmpReply(0, 123, 5, 7000)), true, 123, ZentraPing::REPLY_OWN, 5,
         64, 7000},
        {"raw reply with header options", Concat(Ipv4Header(3, 6), IcmpReply(0, 123, 258, -5)), true, 123,
         ZentraPing::REPLY_OWN, 258, 3, -5},
        {"datagram reply carries the kernel's identifier", IcmpReply(0, 0x9ABC, 1, 42), false, 0x9ABC,
         ZentraPing::REPLY_OWN, 1, -1, 42},
        {"foreign identifier", Concat(Ipv4Header(64), IcmpReply(0, 124, 5, 7000)), true, 123,
         ZentraPing::REPLY_FOREIGN, 5, 64, 0},
        {"own request seen on loopback", Concat(Ipv4Header(64), IcmpReply(8, 123, 5, 7000)), true, 123,
         ZentraPing::REPLY_FOREIGN, 5, 64, 0},
        {"unreachable", IcmpReply(3, 123, 0, 0), false, 123, ZentraPing::REPLY_FOREIGN, 0, -1, 0},
        {"no time echoed", Cut(IcmpReply(0, 123, 5, 0), 12), false, 123, ZentraPing::REPLY_TRUNCATED, 5, -1,
         0},
        {"header only", Ipv4Header(64), true, 123, ZentraPing::REPLY_TRUNCATED, 0, 64, 0},
        {"cut header", Bytes(10, 0x45), true, 123, ZentraPing::REPLY_TRUNCATED, 0, -1, 0},
        {"datagram reply read as raw", IcmpReply(0, 123, 5, 9), true, 123, ZentraPing::REPLY_TRUNCATED, 0, -1,
         0},
        {"empty", Bytes(), false, 123, ZentraPing::REPLY_TRUNCATED, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh reply for each case keeps values of the previous datagram from hiding a field
        // that was not set.
        SEchoReply reply;
        EXPECT_EQ(c.kind, ZentraPing::ParseEchoReply(c.datagram.data(), static_cast<int>(c.datagram.size()),
                                                     c.withIp, c.identifier, reply))
            << c.name;
        EXPECT_EQ(c.sequence, reply.sequence) << c.name;
        EXPECT_EQ(c.ttl, reply.ttl) << c.name;
        EXPECT_EQ(c.sendTime, reply.sendTime) << c.name;
    }
}

class ZentraPingWorker : public testing::Test
{
protected:
    void SetUp() override
    {
        // The workers live inside the test bodies, so each one is destroyed, and its thread
        // joined, before TearDown clears the socket layer.
        CAndroidSocket::Startup();
        // The worker thread reads the clock: the built-in one.
        ZT_API_SET_TIME_SOURCE(nullptr);
    }
    void TearDown() override { CAndroidSocket::Clearup(); }
};

TEST_F(ZentraPingWorker, StopBeforeStartDoesNothing)
{
    ZentraPing worker("127.0.0.1", 0);
    EXPECT_EQ(0, worker.Stop());
    EXPECT_EQ(ZentraPing::kIdle, worker.GetState());
    EXPECT_EQ(-1, worker.getElapsedTime());
    EXPECT_FALSE(worker.IsCurrectThreadRunning());
}

TEST_F(ZentraPingWorker, NothingToPingStartsNoThread)
{
    // The cast is needed for the list to have one element type: a bare nullptr next to a string
    // literal would not deduce.
    for (const char* host : {"", static_cast<const char*>(nullptr)})
    {
        ZentraPing worker(host, 0);
        EXPECT_EQ(-1, worker.Start());
        EXPECT_FALSE(worker.IsCurrectThreadRunning());
        EXPECT_EQ(-1, worker.getElapsedTime());
        EXPECT_EQ(0, worker.Stop());
    }
    ZentraPing negativePort("127.0.0.1", -1);
    EXPECT_EQ(-1, negativePort.Start());
}

TEST_F(ZentraPingWorker, NoIcmpSocketMeansNoThread)
{
    // In a child without the right to open an ICMP datagram socket (a user outside the ping
    // group range), Start fails and the result stays -1.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group has to change first, since after setuid the process no longer has the right to
        // do it.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (probe >= 0)
            _exit(2); // this user may ping: nothing to show here
        ZentraPing worker("127.0.0.1", 0);
        // Assertions failing in the child would not reach the parent's test result, so the outcome
        // travels in the exit code: 0 refused as expected, 1 not refused, 2 pinging allowed, 3
        // user change failed.
        bool refused = worker.Start() == -1 && !worker.IsCurrectThreadRunning() &&
                       worker.getElapsedTime() == -1 && worker.Stop() == 0;
        // _exit leaves without running the exit handlers or flushing the buffers inherited from
        // the parent, which would otherwise print pending output twice.
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "this user can open an ICMP socket";
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(ZentraPingWorker, EchoTimeOfLoopback)
{
    ZentraPing worker("127.0.0.1", 0);
    if (worker.Start() < 0)
        GTEST_SKIP() << "no ICMP socket can be opened here";
    EXPECT_TRUE(worker.IsCurrectThreadRunning());
    // The worker thread delivers the time, so it is polled for up to 3000 sleeps of 1 ms. If
    // nothing arrives the value is still -1 and the check for >= 0 fails.
    for (int i = 0; i < 3000 && worker.getElapsedTime() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int echo = worker.getElapsedTime();
    EXPECT_GE(echo, 0);
    EXPECT_LT(echo, 3000);
    EXPECT_EQ(0, worker.Stop());
    EXPECT_EQ(ZentraPing::kIdle, worker.GetState());
    EXPECT_FALSE(worker.IsCurrectThreadRunning());
    // Stopped once: a second Stop does nothing.
    EXPECT_EQ(0, worker.Stop());
}

TEST_F(ZentraPingWorker, StopWhileRunning)
{
    for (int round = 0; round < 3; ++round)
    {
        ZentraPing worker("127.0.0.1", 0);
        if (worker.Start() < 0)
            GTEST_SKIP() << "no ICMP socket can be opened here";
        // The refused second Start must leave the running thread alone: the Stop after it still
        // returns 0 and ends in kIdle.
        EXPECT_EQ(-1, worker.Start()) << "a running worker is not started twice";
        EXPECT_EQ(0, worker.Stop());
        EXPECT_EQ(ZentraPing::kIdle, worker.GetState());
    }
    // Deleted while running: the destructor stops and joins the thread.
    ZentraPing* running = new ZentraPing("127.0.0.1", 0);
    // The result needs no check here, because the loop above has already left the test if no ICMP
    // socket can be opened.
    running->Start();
    delete running;
}

} // namespace
