/*
 * Runs TCP, UDP and ICMP sockets for the online library, and resolves host names through a small
 * cache shared by the process. A TCP connect is a state machine: the caller creates the socket,
 * then calls Connect or ConnectByName repeatedly, and each call starts the attempt or tests it
 * without waiting for the peer. Name resolution is the step that can block. Once connected, Select
 * tests readiness and leaves its result in m_fdSet for IsReadyForRW, after which Send or Recv
 * moves the data. One mutex guards the cache and the resolver, while the other state belongs to a
 * single socket.
 */
#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"

#include "extern/Zentra/src/Online/Common/Porting.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A resolved host laid out as the platform's host record: only the name, the address length and a
// one-entry address list are filled.
struct SZentraHostRecord
{
    // The pointers in this entry lead into the other members of the same record, so a record is
    // filled in place and must not be copied by value.
    hostent entry;
    // The second element is the null that ends the list.
    char* addressList[2];
    unsigned char address[4];
    char name[CAndroidSocket::kMaxHostNameLength + 1];
};

namespace
{

using SHostRecord = SZentraHostRecord;

// Guards the cache, its count and the resolver pointer. It is not recursive, so findCached expects
// the caller to hold it and does not lock it again.
std::mutex s_cacheMutex;
SHostRecord* s_cache[CAndroidSocket::kHostCacheSize];
int s_cacheCount = 0;
ZT_Resolver s_resolver = nullptr;

// getaddrinfo is safe to call from the main thread and the ping worker at the same time.
bool resolveWithSystem(const char* name, unsigned char address[4])
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result)
        return false;
    bool found = false;
    for (addrinfo* item = result; item; item = item->ai_next)
    {
        if (item->ai_family == AF_INET && item->ai_addr && item->ai_addrlen >= sizeof(sockaddr_in))
        {
            const sockaddr_in* inet = reinterpret_cast<const sockaddr_in*>(item->ai_addr);
            std::memcpy(address, &inet->sin_addr, 4);
            found = true;
            break;
        }
    }
    freeaddrinfo(result);
    return found;
}

void fillRecord(SHostRecord& record, const char* name, const unsigned char address[4])
{
    std::memset(&record.entry, 0, sizeof(record.entry));
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    // strncpy writes no terminator when the name fills the buffer.
    record.name[sizeof(record.name) - 1] = '\0';
    std::memcpy(record.address, address, 4);
    record.addressList[0] = reinterpret_cast<char*>(record.address);
    record.addressList[1] = nullptr;
    record.entry.h_name = record.name;
    record.entry.h_length = 4;
    record.entry.h_addr_list = record.addressList;
}

// The match is exact, letter case included, so "Host" and "host" take two of the cache entries.
// The result points into the cache and lasts only as long as its record.
hostent* findCached(const char* name)
{
    for (int i = 0; i < s_cacheCount; ++i)
    {
        if (std::strcmp(s_cache[i]->name, name) == 0)
            return &s_cache[i]->entry;
    }
    return nullptr;
}

} // namespace

CAndroidSocket::CAndroidSocket(const char* hostName, int port, ZentraSocketObserver* observer)
    : ZentraSocket(hostName, port, observer)
{
    FD_ZERO(&m_fdSet);
}

CAndroidSocket::~CAndroidSocket()
{
    // A virtual call made in a destructor runs this class's own CloseSocket, even if a derived
    // object is being destroyed.
    if (m_socket >= 0)
        CloseSocket();
}

void CAndroidSocket::Startup()
{
    Clearup();
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void CAndroidSocket::Clearup()
{
    std::lock_guard<std::mutex> lock(s_cacheMutex);
    // Every slot is visited, used or not, since deleting null does nothing. A socket whose
    // m_hostEntry points at a freed record has to resolve its name again before it connects.
    for (int i = 0; i < kHostCacheSize; ++i)
    {
        delete s_cache[i];
        s_cache[i] = nullptr;
    }
    s_cacheCount = 0;
}

// Names already in the cache keep their old address, because the resolver is asked only about
// names not found there. Call Clearup as well when every name must be resolved anew.
void CAndroidSocket::SetResolver(ZT_Resolver resolver)
{
    std::lock_guard<std::mutex> lock(s_cacheMutex);
    s_resolver = resolver;
}

// Resolves first and stores afterwards, taking the lock separately for each step. The copied
// address is used only if the second search finds no record, either because the name is new or
// because Clearup ran in between.
hostent* CAndroidSocket::GetHostByName(const char* name)
{
    ZT_DEBUG_OUT("CAndroidSocket::GetHostByName() %s", name);
    unsigned char address[4] = {0, 0, 0, 0};
    if (!ResolveHostAddress(name, address))
        return nullptr;
    std::lock_guard<std::mutex> lock(s_cacheMutex);
    if (hostent* cached = findCached(name))
        return cached;
    if (s_cacheCount < kHostCacheSize)
    {
        SHostRecord* record = new SHostRecord();
        fillRecord(*record, name, address);
        s_cache[s_cacheCount++] = record;
        ZT_DEBUG_OUT("GetHostByName() - Add %s \n", name);
        return &record->entry;
    }
    // With four names cached, a fifth lands here. The record is reused, so when this socket
    // resolves a sixth name, the pointer returned for the fifth then describes the sixth.
    if (!m_uncachedHost)
        m_uncachedHost.reset(new SHostRecord());
    fillRecord(*m_uncachedHost, name, address);
    return &m_uncachedHost->entry;
}

bool CAndroidSocket::ResolveHostAddress(const char* name, unsigned char address[4])
{
    // A name of 1024 bytes passes and one of 1025 is refused, so fillRecord never has to shorten a
    // name and store it under the wrong key.
    if (!name || std::strlen(name) > static_cast<std::size_t>(kMaxHostNameLength))
        return false;
    ZT_Resolver resolver = nullptr;
    {
        // The address is copied under the lock: Clearup on another thread may free the record
        // right after.
        std::lock_guard<std::mutex> lock(s_cacheMutex);
        if (hostent* cached = findCached(name))
        {
            ZT_DEBUG_OUT("GetHostByName() Existed %s \n", name);
            std::memcpy(address, cached->h_addr_list[0], 4);
            return true;
        }
        resolver = s_resolver ? s_resolver : resolveWithSystem;
    }
    // The lookup blocks, so it runs without the lock; another thread may add the same name
    // meanwhile, which GetHostByName's second search finds.
    return resolver(name, address);
}

int CAndroidSocket::CreateSocket()
{
    ZT_DEBUG_OUT("NET_TEST Creating socket!\n");
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0)
    {
        ZT_DEBUG_OUT("CWin32Socket::CreateSocket() error [%d] \n", errno);
        m_socket = -1;
        m_state = ESS_FAILED;
        return 0;
    }
    return 1;
}

// Unlike CreateSocket, a failure here leaves m_state as it was, so the caller learns of it from
// the 0 alone.
int CAndroidSocket::CreateIcmpSocket()
{
    // The kernel's ICMP datagram socket, which needs no privilege where the system's ping group
    // range allows it; where it is refused the echo time stays unmeasured.
    m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (m_socket < 0)
    {
        ZT_DEBUG_OUT("CAndroidSocket::CreateIcmpSocket() error [%d] \n", errno);
        m_socket = -1;
        return 0;
    }
    return 1;
}

// errno belongs to the calling thread and a later call may overwrite it, so read it straight after
// the operation that failed.
int CAndroidSocket::GetLastError()
{
    return errno;
}

int CAndroidSocket::SetNonBlocking()
{
    int flags = m_socket >= 0 ? fcntl(m_socket, F_GETFL, 0) : -1;
    // The new flag is added to those already set. A socket that is not open takes the same failure
    // path, with flags at -1.
    if (flags < 0 || fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) < 0)
    {
        ZT_DEBUG_OUT("CAndroidSocket::SetNonBlocking() err = %d \n", errno);
        CloseSocket();
        m_state = ESS_FAILED;
        return 0;
    }
    return 1;
}

// The 0 returned here is also the answer for a connect still under way, so callers tell the two
// apart by m_state or m_connectProgress. After ECP_FAILED, Connect and ConnectByName do nothing
// more.
int CAndroidSocket::FailConnect()
{
    CloseSocket();
    m_state = ESS_FAILED;
    m_connectProgress = ECP_FAILED;
    return 0;
}

// Needs an open socket and a resolved m_hostEntry. Both arguments are trace formats, and
// connectError must hold one %d for the error number.
int CAndroidSocket::StartConnect(const char* unblockError, const char* connectError)
{
    if (!m_hostEntry || !m_hostEntry->h_addr_list || !m_hostEntry->h_addr_list[0] ||
        m_hostEntry->h_length != 4 || m_socket < 0)
    {
        ZT_DEBUG_OUT(connectError, EBADF);
        return FailConnect();
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    std::memcpy(&address.sin_addr, m_hostEntry->h_addr_list[0], 4);
    if (!SetNonBlocking())
    {
        ZT_DEBUG_OUT(unblockError);
        return FailConnect();
    }
    // EINPROGRESS is the usual answer of a non-blocking connect. An immediate success is handled
    // in the same way, so it is ContinueConnect, on a later call, that reports 1.
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ||
        errno == EINPROGRESS)
    {
        m_connectProgress = ECP_IN_PROGRESS;
        m_connectStartTime = ZT_API_GET_TIME();
        return 0;
    }
    ZT_DEBUG_OUT(connectError, errno);
    return FailConnect();
}

int CAndroidSocket::ContinueConnect(bool printSuccess)
{
    int ready = Select(1);
    if (ready < 0)
        return FailConnect();
    if (ready == 0)
    {
        // The limit is noticed only when the caller polls: at exactly 30000 ms the attempt still
        // goes on, at 30001 it fails.
        if (ZT_API_GET_TIME() - m_connectStartTime > kConnectTimeoutMs)
        {
            ZT_DEBUG_OUT("CAndroidSocket::Connect() timed out");
            return FailConnect();
        }
        return 0;
    }
    // A socket also becomes writable when its connect has failed, so the pending socket error
    // decides which of the two happened.
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
    {
        ZT_DEBUG_OUT("CAndroidSocket::Connect() err = %d \n", error);
        return FailConnect();
    }
    // From here on the connection is in blocking mode; every read and write is still preceded by
    // a zero time-out readiness test.
    int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags < 0 || fcntl(m_socket, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return FailConnect();
    m_connectProgress = ECP_CONNECTED;
    if (printSuccess)
        ZT_DEBUG_OUT("CAndroidSocket::Connect() - success");
    return 1;
}

// Takes one step per call and returns 1 only on the call that completes the connection. Later
// calls return 0 again, so the caller must remember the success.
int CAndroidSocket::Connect()
{
    ZT_DEBUG_OUT("CAndroidSocket::Connect()");
    switch (m_connectProgress)
    {
    case ECP_NOT_STARTED:
        return StartConnect("CAndroidSocket::Connect() err : can not set unblock!!!\n",
                            "CAndroidSocket::Connect() err = %d \n");
    case ECP_IN_PROGRESS:
        return ContinueConnect(true);
    default:
        return 0;
    }
}

// The port argument is not used; StartConnect connects to m_port.
int CAndroidSocket::ConnectByName(const char* name, int /*port*/)
{
    switch (m_connectProgress)
    {
    case ECP_NOT_STARTED:
    {
        hostent* entry = GetHostByName(name);
        if (!entry)
        {
            // A failed lookup is tried again on the next call until 9999 ms have passed since
            // m_startTime; from 10000 ms on it ends the attempt.
            if (ZT_API_GET_TIME() - m_startTime <= 9999)
                return 0;
            ZT_DEBUG_OUT("CAndroidSocket::ConnectByName(): GetHostByName() err = %d \n", errno);
            return FailConnect();
        }
        m_hostEntry = entry;
        char dotted[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, entry->h_addr_list[0], dotted, sizeof(dotted));
        ZT_DEBUG_OUT("CIPhoneSocket::ConnectByName(): Server name is: %s\n", name);
        ZT_DEBUG_OUT("CIPhoneSocket::ConnectByName(): Server address is: %s\n", dotted);
        return StartConnect(
            "CAndroidSocket::ConnectByName(): SetNonBlocking() err : can not set unblock!!!\n",
            "CAndroidSocket::ConnectByName: connect() err = %d \n");
    }
    case ECP_IN_PROGRESS:
        return ContinueConnect(false);
    default:
        return 0;
    }
}

// Can be called repeatedly: the -1 stored after closing keeps a second call from closing a
// descriptor number the system has since given out again. m_state and m_connectProgress are left
// alone.
int CAndroidSocket::CloseSocket()
{
    if (m_socket >= 0)
    {
        ZT_DEBUG_OUT("CloseSocket() [%d]\n", m_socket);
        close(m_socket);
        m_socket = -1;
    }
    return 1;
}

// Kind 0 tests for reading and kind 1 for writing, without waiting. The result is positive when
// ready, 0 when not and -1 on failure.
int CAndroidSocket::Select(int kind)
{
    // fd_set holds descriptors below FD_SETSIZE only.
    if (m_socket < 0 || m_socket >= FD_SETSIZE || (kind != 0 && kind != 1))
        return -1;
    // select overwrites the set with its result, so it is filled again for each call.
    FD_ZERO(&m_fdSet);
    FD_SET(m_socket, &m_fdSet);
    timeval zero = {0, 0};
    return select(m_socket + 1, kind == 0 ? &m_fdSet : nullptr, kind == 1 ? &m_fdSet : nullptr, nullptr,
                  &zero);
}

// Reports the outcome of the last Select, whose kind decides whether it means reading or writing.
// Before the first Select it is false, since the constructor empties the set.
bool CAndroidSocket::IsReadyForRW()
{
    return m_socket >= 0 && m_socket < FD_SETSIZE && FD_ISSET(m_socket, &m_fdSet);
}

int CAndroidSocket::Send(const char* data, int length)
{
    // A negative length is sent as 0, since the cast would make it enormous. The result may be
    // less than the length, and the caller then has to send the rest.
    int sent = static_cast<int>(send(m_socket, data, static_cast<std::size_t>(length > 0 ? length : 0), 0));
    // Requests can carry passwords and session secrets: only the count is traced, never the bytes.
    ZT_DEBUG_OUT("CAndroidSocket::Send() [time:%d]\n[%d]\n", ZT_API_GET_TIME(), sent);
    return sent;
}

// On a TCP socket, 0 for a non-empty buffer means that the peer has closed its side, and -1 means
// an error.
int CAndroidSocket::Recv(char* buffer, int size)
{
    return static_cast<int>(recv(m_socket, buffer, static_cast<std::size_t>(size > 0 ? size : 0), 0));
}

int CAndroidSocket::SendTo(const char* data, int length, const char* address, int port)
{
    if (!address)
        return 0;
    sockaddr_in target;
    std::memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    // Takes an address in dotted form; no host name is looked up here.
    target.sin_addr.s_addr = inet_addr(address);
    int sent = static_cast<int>(sendto(m_socket, data, static_cast<std::size_t>(length > 0 ? length : 0), 0,
                                       reinterpret_cast<sockaddr*>(&target), sizeof(target)));
    // Datagrams are binary: the trace shows the length, not the bytes.
    ZT_DEBUG_OUT("CAndroidSocket::SendTo()\n [%s:%d] [%d]\n", address, port, sent);
    return sent;
}

// The sender's address goes to the trace only, so a caller that must know who answered has to tell
// from the data.
int CAndroidSocket::RecvFrom(char* buffer, int size)
{
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof(sender));
    socklen_t senderLength = sizeof(sender);
    int received = static_cast<int>(recvfrom(m_socket, buffer, static_cast<std::size_t>(size > 0 ? size : 0),
                                             0, reinterpret_cast<sockaddr*>(&sender), &senderLength));
    if (received > 0)
    {
        char dotted[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &sender.sin_addr, dotted, sizeof(dotted));
        ZT_DEBUG_OUT("CAndroidSocket::RecvFrom()\n [%s:%d] [%d]\n", dotted, ntohs(sender.sin_port), received);
    }
    else if (received < 0)
    {
        ZT_DEBUG_OUT("CAndroidSocket::RecvFrom() last error = [%d]\n", errno);
    }
    return received;
}
