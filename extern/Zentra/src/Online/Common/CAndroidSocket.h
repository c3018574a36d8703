#pragma once

#include "extern/Zentra/src/Online/Common/ZentraSocket.h"

#include <memory>
#include <sys/select.h>

struct SZentraHostRecord;

/// Resolves a host name to its IPv4 address (4 bytes, network order) into `address`; true on
/// success. Installed with CAndroidSocket::SetResolver; the default uses getaddrinfo.
typedef bool (*ZT_Resolver)(const char* name, unsigned char address[4]);

/// The socket operations over the platform's BSD sockets (IPv4), with a process-wide cache of
/// resolved host names shared by every socket and thread.
class CAndroidSocket : public ZentraSocket
{
public:
    /// Number of host records the cache keeps; further names are resolved but not cached.
    static const int kHostCacheSize = 4;
    /// Longest host name that is looked up.
    static const int kMaxHostNameLength = 1024;
    /// A connect that is not writable this long after it began fails.
    static const int kConnectTimeoutMs = 30000;

    CAndroidSocket(const char* hostName, int port, ZentraSocketObserver* observer);
    ~CAndroidSocket() override;

    /// Empties the host cache and makes writing to a closed connection return an error instead of
    /// ending the process (SIGPIPE ignored). Called once when the online services start.
    static void Startup();
    /// Frees every cached host record. Records handed out before become invalid.
    static void Clearup();
    /// Installs the resolver used by GetHostByName; null restores the default. The game keeps the
    /// system resolver; tests install one so that the service host names lead to a local server or
    /// fail on purpose, never to the real network.
    static void SetResolver(ZT_Resolver resolver);

    /// A cached record (valid until Clearup), or when the cache is full a record of this socket
    /// that stays valid until this socket's next resolution; null on failure.
    hostent* GetHostByName(const char* name) override;
    bool ResolveHostAddress(const char* name, unsigned char address[4]) override;
    int CreateSocket() override;
    int GetLastError() override;
    int SetNonBlocking() override;
    int Connect() override;
    int ConnectByName(const char* name, int port) override;
    int CloseSocket() override;
    int Select(int kind) override;
    int Send(const char* data, int length) override;
    int Recv(char* buffer, int size) override;
    bool IsReadyForRW() override;
    int SendTo(const char* data, int length, const char* address, int port) override;
    int RecvFrom(char* buffer, int size) override;
    int CreateIcmpSocket() override;

private:
    int StartConnect(const char* unblockError, const char* connectError);
    int ContinueConnect(bool printSuccess);
    int FailConnect();

    fd_set m_fdSet;
    // A resolution the full cache could not keep. It belongs to the socket so that no other
    // socket's lookup can change the address this socket is about to connect to.
    std::unique_ptr<SZentraHostRecord> m_uncachedHost;
};
