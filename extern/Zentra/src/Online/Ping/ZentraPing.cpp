/*
 * Measures the round trip to a host with ICMP echo messages. Start leads through Prepare, which
 * checks the settings and opens the socket, to a worker that calls Kernel about once per
 * millisecond; Kernel moves m_iState from resolving to sending, waiting and pausing, then back to
 * sending. The send time travels inside the request and comes back in the reply, so no table of
 * open requests is kept. The worker publishes through the atomic m_iResult and m_iState, which the
 * owner may read meanwhile.
 */
#include "extern/Zentra/src/Online/Ping/ZentraPing.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSocket.h"
#include "extern/Zentra/src/Online/Common/ZentraSocketFactory.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

const int kIpv4HeaderSize = 20;
const int kIcmpHeaderSize = 8;
const int kEchoReply = 0;
const int kEchoRequest = 8;
const int kPayloadOffset = 16;
const int kStepSleepUs = 1000;

// Process-wide values of the echo requests: the identifier taken from the first sender, and the
// sequence counter shared by every worker.
std::atomic<int> s_identifier(-1);
std::atomic<int> s_sequence(1);

int readLe16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

int readLe32(const unsigned char* p)
{
    return static_cast<int>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) |
                            (static_cast<std::uint32_t>(p[3]) << 24));
}

} // namespace

void ZentraPing::Timer::Begin()
{
    start = ZT_API_GET_TIME();
}

// Compares the time passed, not a stored deadline, and includes the limit: begun at 1000 with
// length 5000, it expires at 6000.
bool ZentraPing::Timer::Expired() const
{
    return ZT_API_GET_TIME() - start >= length;
}

ZentraPing::ZentraPing(const char* hostName, int port)
    : m_pHostName(ZT_API_STRNEW(hostName)), m_pAddress(nullptr), m_iPort(port), m_pSocket(nullptr),
      m_iResult(-1), m_iState(kIdle), m_replyTimer{0, kReplyTimeoutMs}, m_pauseTimer{0, kPauseMs},
      m_iIdentifier(kIdentifier), m_bRawSocket(false), m_iExpectedIdentifier(kIdentifier)
{
    m_pSocket = ZentraSocketFactory::GetSocket(hostName, port, nullptr);
}

// Stop comes first because Kernel uses the names and the socket until the join, and because the
// overrides of this class are gone once the base destructor runs.
ZentraPing::~ZentraPing()
{
    Stop();
    delete[] m_pHostName;
    delete[] m_pAddress;
    delete m_pSocket;
}

// Runs before the worker exists, on the thread that calls Start. A descriptor that is already open
// is kept, so a second Start reuses the socket.
bool ZentraPing::Init()
{
    if (!m_pHostName || m_pHostName[0] == '\0' || m_iPort < 0 || !m_pSocket)
        return false;
    if (m_pSocket->GetDescriptor() < 0 && !m_pSocket->CreateIcmpSocket())
    {
        ZT_DEBUG_OUT("ZentraPing: no ICMP socket could be opened\n");
        return false;
    }
    int type = 0;
    socklen_t length = sizeof(type);
    // The socket type decides how replies are parsed: a raw socket delivers the IPv4 header in
    // front of the ICMP message. If the type cannot be read, the socket counts as not raw.
    m_bRawSocket =
        getsockopt(m_pSocket->GetDescriptor(), SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_RAW;
    return true;
}

int ZentraPing::Prepare()
{
    if (!Init())
        return -1;
    m_iState = kResolving;
    return 0;
}

int ZentraPing::Finish()
{
    m_iState = kIdle;
    return 0;
}

// One step, which can pass through several states: a resolved host is sent to and polled in the
// same call. A failed lookup leaves the state at resolving, so the next step tries again. Errors
// in sending or polling lead to a pause, while a time-out goes back to sending without one.
int ZentraPing::Kernel()
{
    int state = m_iState.load();
    if (state == kResolving)
    {
        // A copy of the address: the shared host cache may be cleared by the main thread while
        // this worker runs.
        unsigned char address[4] = {0, 0, 0, 0};
        if (m_pSocket->ResolveHostAddress(m_pHostName, address))
        {
            char dotted[INET_ADDRSTRLEN] = {0};
            inet_ntop(AF_INET, address, dotted, sizeof(dotted));
            // An earlier run may have left an address, since each Start resolves again.
            delete[] m_pAddress;
            m_pAddress = ZT_API_STRNEW(dotted);
            state = kSending;
        }
    }
    if (state == kSending)
    {
        if (SendEchoRequest() < 0)
        {
            m_iResult = -1;
            m_pauseTimer.Begin();
            state = kPausing;
        }
        else
        {
            m_replyTimer.Begin();
            state = kWaiting;
            // Published before the poll, so that GetState can show the waiting state even when the
            // reply is read in this same step.
            m_iState = state;
        }
    }
    if (state == kWaiting)
    {
        int ready = WaitForEchoReply();
        if (ready < 0)
        {
            m_iResult = -1;
            m_pauseTimer.Begin();
            state = kPausing;
        }
        else if (ready == 0)
        {
            if (m_replyTimer.Expired())
            {
                ZT_DEBUG_OUT("TimeOut\n");
                m_iResult = -2;
                state = kSending;
            }
        }
        else if (RecvEchoReply() >= 0)
        {
            m_pauseTimer.Begin();
            state = kPausing;
        }
    }
    else if (state == kPausing && m_iState.load() == kPausing && m_pauseTimer.Expired())
    {
        // Reached only when an earlier step had already stored the pausing state; a pause begun in
        // this step is first tested in the next.
        state = kSending;
    }
    m_iState = state;
    // Keeps the polling loop from occupying a whole core.
    usleep(kStepSleepUs);
    return 0;
}

void ZentraPing::BuildEchoRequest(unsigned char* request, int identifier, int sequence, int sendTime)
{
    std::memset(request, 0, kRequestSize);
    request[0] = kEchoRequest;
    request[1] = 0;
    request[4] = static_cast<unsigned char>(identifier & 0xFF);
    request[5] = static_cast<unsigned char>((identifier >> 8) & 0xFF);
    request[6] = static_cast<unsigned char>(sequence & 0xFF);
    request[7] = static_cast<unsigned char>((sequence >> 8) & 0xFF);
    std::uint32_t time = static_cast<std::uint32_t>(sendTime);
    for (int i = 0; i < 4; ++i)
        request[12 + i] = static_cast<unsigned char>(time >> (8 * i));
    for (int i = 0; i < kRequestSize - kPayloadOffset; ++i)
        request[kPayloadOffset + i] = static_cast<unsigned char>(0x20 + i);
    // Computed last, over the finished message with bytes 2 and 3 still zero from the memset; any
    // field changed after this would make the checksum wrong.
    std::uint16_t checksum = in_cksum(request, kRequestSize);
    request[2] = static_cast<unsigned char>(checksum & 0xFF);
    request[3] = static_cast<unsigned char>(checksum >> 8);
}

std::uint16_t ZentraPing::in_cksum(const unsigned char* bytes, int length)
{
    // Words are summed with the first byte low; the complement stored back the same way is the
    // standard checksum on the wire whatever the machine's byte order.
    std::uint32_t sum = 0;
    int i = 0;
    for (; i + 1 < length; i += 2)
        sum += static_cast<std::uint32_t>(readLe16(bytes + i));
    if (i < length)
        sum += bytes[i];
    // Folds the carries back in twice, as the first fold can carry again: 0x1FFFF becomes 0x10000,
    // then 0x10001, whose low half 0x0001 complements to 0xFFFE.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

ZentraPing::EReplyKind ZentraPing::ParseEchoReply(const unsigned char* data, int length, bool withIpHeader,
                                                  int identifier, SEchoReply& reply)
{
    std::memset(&reply, 0, sizeof(reply));
    reply.ttl = -1;
    if (!data || length <= 0)
        return REPLY_TRUNCATED;
    int offset = 0;
    if (withIpHeader)
    {
        if (length < kIpv4HeaderSize)
            return REPLY_TRUNCATED;
        // The low four bits count 32-bit words: 0x45 means version 4 and 5 * 4 = 20 bytes, 0x46
        // means 24 with options.
        int headerLength = (data[0] & 0x0F) * 4;
        if ((data[0] >> 4) != 4 || headerLength < kIpv4HeaderSize || headerLength > length)
            return REPLY_TRUNCATED;
        reply.ttl = data[8];
        std::memcpy(&reply.source, data + 12, 4);
        offset = headerLength;
    }
    const unsigned char* icmp = data + offset;
    int icmpLength = length - offset;
    if (icmpLength < kIcmpHeaderSize)
        return REPLY_TRUNCATED;
    reply.type = icmp[0];
    reply.code = icmp[1];
    reply.identifier = readLe16(icmp + 4);
    reply.sequence = readLe16(icmp + 6);
    // Tested before the length check for the send time, so a short message of another type is
    // foreign, not truncated. Type and code are already filled in for the caller's log.
    if (reply.type != kEchoReply || reply.identifier != (identifier & 0xFFFF))
        return REPLY_FOREIGN;
    if (icmpLength < kPayloadOffset)
        return REPLY_TRUNCATED;
    reply.sendTime = readLe32(icmp + 12);
    return REPLY_OWN;
}

void ZentraPing::NoteSentIdentifier()
{
    if (m_bRawSocket)
    {
        m_iExpectedIdentifier = s_identifier.load();
        return;
    }
    // A datagram socket's kernel puts its own identifier (the socket's local port) in the
    // request, and the reply carries that one.
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    socklen_t length = sizeof(local);
    if (getsockname(m_pSocket->GetDescriptor(), reinterpret_cast<sockaddr*>(&local), &length) == 0)
    {
        // The port's bytes are read in memory order, just as ParseEchoReply reads the identifier:
        // port 0x1234 lies as 12 34 and gives 0x3412 on both sides.
        unsigned char bytes[2];
        std::memcpy(bytes, &local.sin_port, 2);
        m_iExpectedIdentifier = readLe16(bytes);
    }
}

int ZentraPing::SendEchoRequest()
{
    int unset = -1;
    // Only the first sender in the process replaces the -1. Stored values are masked to 0..0xFFFF,
    // so they can never look unset again.
    s_identifier.compare_exchange_strong(unset, m_iIdentifier & 0xFFFF);
    int sequence = s_sequence.fetch_add(1) & 0xFFFF;
    unsigned char request[kRequestSize];
    BuildEchoRequest(request, s_identifier.load(), sequence, ZT_API_GET_TIME());
    int sent = m_pSocket->SendTo(reinterpret_cast<const char*>(request), kRequestSize, m_pAddress, m_iPort);
    if (sent < 0)
    {
        m_iResult = -1;
        return sent;
    }
    // Must follow the send, since an unbound datagram socket may get its local port only then.
    NoteSentIdentifier();
    return sent;
}

int ZentraPing::WaitForEchoReply()
{
    return m_pSocket->Select(0);
}

int ZentraPing::RecvEchoReply()
{
    unsigned char buffer[kReplyBufferSize];
    std::memset(buffer, 0, sizeof(buffer));
    int received = m_pSocket->RecvFrom(reinterpret_cast<char*>(buffer), kReplyBufferSize);
    if (received < 0)
    {
        m_iResult = -1;
        return -1;
    }
    SEchoReply reply;
    // Any echo reply with this worker's identifier counts, also a late one to an earlier request:
    // its echoed send time still gives that request's true round trip.
    if (ParseEchoReply(buffer, received, m_bRawSocket, m_iExpectedIdentifier, reply) != REPLY_OWN)
    {
        char source[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &reply.source, source, sizeof(source));
        ZT_DEBUG_OUT("recv icmp packet from %s type=%d code=%d\n", m_bRawSocket ? source : m_pAddress,
                     reply.type, reply.code);
        // The state stays at waiting after this, so other traffic is read and dropped until the
        // own reply or the time-out.
        return -2;
    }
    // Sent at 10000 and read at 10042 gives 42; 0 is a valid result, logged as under 1 ms.
    int elapsed = ZT_API_GET_TIME() - reply.sendTime;
    m_iResult = elapsed;
    if (elapsed > 0)
        ZT_DEBUG_OUT("\nReply from: %s: bytes=%d seq:%d TTL=%d time=%dms\n", m_pAddress, 32, reply.sequence,
                     reply.ttl, elapsed);
    else
        ZT_DEBUG_OUT("\nReply from: %s: bytes=%d seq:%d time<1ms\n", m_pAddress, 32, reply.sequence);
    return received;
}
