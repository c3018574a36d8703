#pragma once

#include "extern/Zentra/src/Online/Ping/Thread.h"

#include <atomic>
#include <cstdint>

class ZentraSocket;

/// One echo reply as read from an ICMP socket.
struct SEchoReply
{
    int type;
    int code;
    /// The identifier field, least significant byte first.
    int identifier;
    int sequence;
    /// Time to live; -1 when the datagram carried no IPv4 header.
    int ttl;
    /// The echoed send time, least significant byte first.
    int sendTime;
    /// Source address (network order) from the IPv4 header; 0 without one.
    std::uint32_t source;
};

/// The echo-time worker: on a thread of its own it resolves the host, sends an ICMP echo request,
/// waits up to 5000 ms for its reply, records the elapsed milliseconds, pauses 5000 ms and
/// repeats until stopped. It opens a kernel ICMP datagram socket; where that is not allowed no
/// worker runs. The owner reads the result at any time from its own thread; Start and Stop are the
/// owner's. One worker at a time per process (the request sequence is process-wide).
class ZentraPing : public Thread
{
public:
    /// Worker states.
    enum
    {
        kIdle = 1,
        kResolving = 2,
        kSending = 3,
        kWaiting = 4,
        kPausing = 5
    };
    static const int kRequestSize = 48;
    static const int kReplyBufferSize = 324;
    static const int kReplyTimeoutMs = 5000;
    static const int kPauseMs = 5000;
    static const int kIdentifier = 123;

    /// Readings of one datagram by ParseEchoReply.
    enum EReplyKind
    {
        /// Too short for what it claims to hold.
        REPLY_TRUNCATED = -1,
        /// Not an echo reply, or one for another identifier.
        REPLY_FOREIGN = -2,
        REPLY_OWN = 1
    };

    /// Copies the host name; port 0 or more. The stop flag is set, so Stop before Start does
    /// nothing.
    ZentraPing(const char* hostName, int port);
    /// Stops the thread if it still runs, then frees everything.
    ~ZentraPing() override;

    /// Last echo time in ms (0 or more), -1 after an error, -2 after a time-out; -1 at start.
    /// Safe from any thread.
    int getElapsedTime() const { return m_iResult.load(); }
    int GetState() const { return m_iState.load(); }

    /// Builds the 48-byte echo request: type 8, code 0, the identifier and sequence least
    /// significant byte first, the send time at 12, the bytes 0x20..0x3F at 16, and the Internet
    /// checksum.
    static void BuildEchoRequest(unsigned char* request, int identifier, int sequence, int sendTime);
    /// The Internet checksum (RFC 1071) of the bytes, in the order it is stored on the wire.
    static std::uint16_t in_cksum(const unsigned char* bytes, int length);
    /// Reads one datagram: with an IPv4 header in front (a raw socket) or starting at the ICMP
    /// header (a datagram socket). REPLY_OWN only for an echo reply carrying `identifier`.
    static EReplyKind ParseEchoReply(const unsigned char* data, int length, bool withIpHeader, int identifier,
                                     SEchoReply& reply);

protected:
    int Prepare() override;
    int Kernel() override;
    int Finish() override;

private:
    struct Timer
    {
        int start;
        int length;
        void Begin();
        bool Expired() const;
    };

    bool Init();
    int SendEchoRequest();
    int WaitForEchoReply();
    int RecvEchoReply();
    /// The identifier the reply to this worker's request carries.
    void NoteSentIdentifier();

    char* m_pHostName;
    char* m_pAddress;
    int m_iPort;
    ZentraSocket* m_pSocket;
    std::atomic<int> m_iResult;
    std::atomic<int> m_iState;
    Timer m_replyTimer;
    Timer m_pauseTimer;
    int m_iIdentifier;
    // Worker thread only: how replies arrive and the identifier they carry.
    bool m_bRawSocket;
    int m_iExpectedIdentifier;
};
