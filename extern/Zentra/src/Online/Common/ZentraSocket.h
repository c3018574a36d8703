#pragma once

#include <string>

struct hostent;
class ZentraSocketObserver;

/// States of the polled HTTP exchange carried by a socket.
enum E_SOCKET_STATE
{
    ESS_IDLE = 0,
    ESS_RESOLVING = 1,
    ESS_CONNECTING = 2,
    ESS_SENDING = 3,
    ESS_RECEIVING = 4,
    ESS_CLOSING = 5,
    ESS_DONE = 6,
    ESS_FAILED = 7,
    ESS_CANCELLED = 8
};

/// Progress of a non-blocking connect.
enum E_CONNECT_PROGRESS
{
    ECP_NOT_STARTED = 0,
    ECP_IN_PROGRESS = 1,
    ECP_CONNECTED = 2,
    ECP_FAILED = 3
};

/// The online library's socket: abstract socket operations plus the polled HTTP exchange written on
/// top of them. The owner calls Start once and then Run once per frame; each Run does at most one
/// step and never blocks, except while resolving a host name. Main thread only (the ping worker
/// uses a socket of its own).
class ZentraSocket
{
public:
    /// Receive buffer size and the most bytes sent or received by one Run step.
    static const int kBufferSize = 2048;
    /// Largest response text (header and body) accepted; a larger one fails the exchange.
    static const int kMaxResponseSize = 4 * 1024 * 1024;

    ZentraSocket(const char* hostName, int port, ZentraSocketObserver* observer);
    virtual ~ZentraSocket();

    /// Begins a new exchange with a new connection (an open descriptor is closed first).
    virtual void Start();
    /// Performs the step of the current state.
    virtual void Run();
    /// Abandons the exchange unless it is idle, done or failed; delivers nothing.
    virtual void Cancel();
    virtual bool IsInProgress();
    virtual bool IsErrorOccurred();

    /// Resolves a host name (blocking); the record stays owned by the host cache.
    virtual hostent* GetHostByName(const char* name) = 0;
    /// Resolves a host name (blocking) into a copy of its IPv4 address, for threads that must not
    /// hold a cached record another thread may free. False when the name does not resolve.
    virtual bool ResolveHostAddress(const char* name, unsigned char address[4]) = 0;
    /// Opens an IPv4 stream socket; returns 1, or 0 with the state failed.
    virtual int CreateSocket() = 0;
    /// The calling thread's errno.
    virtual int GetLastError() = 0;
    virtual int SetNonBlocking() = 0;
    /// One step of the connect to the host entry; returns 1 once, when connected.
    virtual int Connect() = 0;
    virtual int ConnectByName(const char* name, int port) = 0;
    virtual int CloseSocket() = 0;
    /// Zero time-out readiness test: kind 0 reading, 1 writing. -1 error or no descriptor.
    virtual int Select(int kind) = 0;
    virtual int Send(const char* data, int length) = 0;
    virtual int Recv(char* buffer, int size) = 0;
    virtual bool IsReadyForRW() = 0;
    virtual int SendTo(const char* data, int length, const char* address, int port) = 0;
    virtual int RecvFrom(char* buffer, int size) = 0;
    virtual int CreateIcmpSocket() = 0;

    int GetState() const { return m_state; }
    int GetDescriptor() const { return m_socket; }
    int GetPort() const { return m_port; }
    const char* GetHostName() const { return m_hostName; }

    /// Position of the (lower-cased) name in the lower-cased header block, or -1.
    int ParseHttpHeader(const char* name) const;
    /// The Content-Length value of the header block: 0 when absent, -1 when the field is its last
    /// line.
    int CalculateTotalLength() const;
    /// Removes the header block and its final empty line, keeping the body bytes.
    void RemoveHttpHeader();
    /// Replaces the response text with its chunked-transfer decoding.
    void ParseChunkedContent();
    /// The response text collected so far (header first until it is removed).
    const std::string& GetResponseText() const { return m_response; }
    void SetResponseText(const std::string& text) { m_response = text; }

protected:
    int m_state;
    int m_socket;
    hostent* m_hostEntry;
    int m_port;
    char* m_hostName;
    ZentraSocketObserver* m_observer;
    char m_recvBuffer[kBufferSize];
    int m_recvCount;
    std::string m_response;
    bool m_headerPending;
    bool m_hasLength;
    int m_expectedLength;
    int m_bytesSent;

public:
    /// Connect progress (E_CONNECT_PROGRESS); the lobby connection reads and resets it.
    int m_connectProgress;

protected:
    int m_connectStartTime;
    int m_startTime;

private:
    void RunResolving();
    void RunConnecting();
    void RunSending();
    void RunReceiving();
    void OnServerClosed();
    void Deliver();
    void Fail(const char* reason);
    int HeaderEnd() const;
    bool IsChunkedTransfer() const;

    // Whether the removed header announced a chunked body.
    bool m_chunked;
    int m_sendStartTime;
    int m_recvStartTime;
};
