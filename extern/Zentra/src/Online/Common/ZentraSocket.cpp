/*
 * Runs one HTTP exchange over a TCP connection as a state machine without a thread of its own.
 * Start resets the exchange, and each call of Run then does one step: resolve, connect, send,
 * receive, close. The request bytes come from the observer, and the finished body goes back to it
 * through Deliver. The header is examined once, when its end has arrived, to decide whether the
 * body ends at an announced length, at the last chunk or when the server closes. Errors end in
 * ESS_FAILED, which the owner finds by polling IsErrorOccurred.
 */
#include "extern/Zentra/src/Online/Common/ZentraSocket.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSocketObserver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// Host names are resolved again on every call until this long after Start.
const int kResolveWindowMs = 9999;

std::string lowerAscii(const std::string& text)
{
    // The length does not change, so a position found in the lowered copy is valid in the original
    // too.
    std::string out(text);
    for (char& c : out)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Reads the chunk size line that starts at `line` of `body`; false when the line has no end yet.
// The size is the hexadecimal number before the first blank after the line's first byte (chunk
// extensions are ignored); the chunk's data starts right after the line.
bool readChunkSize(const std::string& body, std::size_t line, long& size, std::size_t& data)
{
    std::size_t lineEnd = body.find("\r\n", line);
    if (lineEnd == std::string::npos)
        return false;
    std::string text = body.substr(line, lineEnd - line);
    std::size_t blank = text.find(' ', 1);
    if (blank != std::string::npos)
        text.resize(blank);
    // Conversion stops at the first character that is not a hexadecimal digit, so "1a;name" gives
    // 26. A line without a number gives 0, which the callers take as the last chunk.
    size = std::strtol(text.c_str(), nullptr, 16);
    data = lineEnd + 2;
    return true;
}

// Whether `body` holds every chunk up to and including the size line that ends the decoding (a
// size below 1, normally the zero-length last chunk). Its trailer is not waited for.
bool isChunkedBodyComplete(const std::string& body)
{
    // For "5\r\nhello\r\n0\r\n" the first size is 5 with its data at 3, so 3 + 5 + 2 = 10 bytes
    // must be present. The next size line starts at 10, holds 0 and completes the body.
    std::size_t line = 0;
    for (;;)
    {
        long size = 0;
        std::size_t data = 0;
        if (!readChunkSize(body, line, size, data))
            return false;
        if (size < 1)
            return true;
        // The data and the line break after it must be there before the next size line.
        if (static_cast<unsigned long>(size) > body.size() ||
            data + static_cast<std::size_t>(size) + 2 > body.size())
            return false;
        line = data + static_cast<std::size_t>(size) + 2;
    }
}

} // namespace

// The host name is copied and owned. The observer is only borrowed, so it must outlive its use
// here. Nothing happens until Start is called.
ZentraSocket::ZentraSocket(const char* hostName, int port, ZentraSocketObserver* observer)
    : m_state(ESS_IDLE), m_socket(-1), m_hostEntry(nullptr), m_port(port),
      m_hostName(ZT_API_STRNEW(hostName)), m_observer(observer), m_recvBuffer(), m_recvCount(0),
      m_headerPending(false), m_hasLength(false), m_expectedLength(0), m_bytesSent(0),
      m_connectProgress(ECP_NOT_STARTED), m_connectStartTime(0), m_startTime(0), m_chunked(false),
      m_sendStartTime(0), m_recvStartTime(0)
{
}

ZentraSocket::~ZentraSocket()
{
    delete[] m_hostName;
}

void ZentraSocket::Start()
{
    // A new exchange always uses a new connection; one still open from an unfinished exchange
    // would otherwise leak.
    if (m_socket >= 0)
        CloseSocket();
    m_recvCount = 0;
    std::memset(m_recvBuffer, 0, sizeof(m_recvBuffer));
    // No network work is done here beyond closing an old connection; the first call of Run begins
    // to resolve the name.
    m_state = ESS_RESOLVING;
    m_hostEntry = nullptr;
    m_socket = -1;
    m_connectProgress = ECP_NOT_STARTED;
    m_response.clear();
    m_headerPending = false;
    m_hasLength = false;
    m_chunked = false;
    m_expectedLength = 0;
    m_bytesSent = 0;
    m_startTime = ZT_API_GET_TIME();
}

void ZentraSocket::Run()
{
    // One call handles one state, so an exchange needs many calls. In the idle, failed and
    // cancelled states a call only writes a log line.
    switch (m_state)
    {
    case ESS_RESOLVING:
        RunResolving();
        break;
    case ESS_CONNECTING:
        RunConnecting();
        break;
    case ESS_SENDING:
        RunSending();
        break;
    case ESS_RECEIVING:
        RunReceiving();
        break;
    case ESS_CLOSING:
        ZT_DEBUG_OUT("ZentraSocket::Run(): closing, %d bytes received", static_cast<int>(m_response.size()));
        // The connection is closed before the body is delivered, because the observer may call
        // Start from its callback and closing afterwards would hit the new connection.
        CloseSocket();
        Deliver();
        break;
    case ESS_DONE:
        break;
    default:
        ZT_DEBUG_OUT("ZentraSocket::Run(): m_state is %d, quit Run()!!\n", m_state);
        break;
    }
}

void ZentraSocket::Cancel()
{
    // An exchange that has finished or failed keeps its result; cancelling it changes nothing. The
    // observer is not told of a cancellation.
    if (m_state == ESS_IDLE || m_state == ESS_DONE || m_state == ESS_FAILED)
        return;
    m_connectProgress = ECP_NOT_STARTED;
    m_state = ESS_CANCELLED;
    CloseSocket();
}

bool ZentraSocket::IsInProgress()
{
    // A cancelled exchange is neither in progress nor an error, so an owner that polls both
    // methods sees it as simply over.
    return m_state != ESS_IDLE && m_state != ESS_DONE && m_state != ESS_FAILED && m_state != ESS_CANCELLED;
}

bool ZentraSocket::IsErrorOccurred()
{
    return m_state == ESS_FAILED;
}

void ZentraSocket::RunResolving()
{
    if (!m_hostEntry)
    {
        m_hostEntry = GetHostByName(m_hostName);
        if (!m_hostEntry)
        {
            // The window counts from Start, not from the first attempt: a lookup that fails after
            // 9999 ms is tried again on the next Run, one that fails after 10000 ms ends the
            // exchange.
            if (ZT_API_GET_TIME() - m_startTime <= kResolveWindowMs)
                return;
            ZT_DEBUG_OUT("ZentraSocket::Run(): cannot resolve %s, errno = %d", m_hostName, GetLastError());
            m_state = ESS_FAILED;
            return;
        }
    }
    if (CreateSocket())
    {
        ZT_DEBUG_OUT("ZentraSocket::Run(): connecting to %s:%d", m_hostName, m_port);
        m_state = ESS_CONNECTING;
    }
}

void ZentraSocket::RunConnecting()
{
    if (Connect() == 1)
    {
        ZT_DEBUG_OUT("ZentraSocket::Run(): connected");
        m_bytesSent = 0;
        m_connectProgress = ECP_NOT_STARTED;
        m_state = ESS_SENDING;
        m_sendStartTime = ZT_API_GET_TIME();
        return;
    }
    // A result other than 1 is a failure only when the attempt is no longer in progress; otherwise
    // the next Run asks again.
    if (m_connectProgress == ECP_IN_PROGRESS)
        return;
    // The error number is logged before the socket is closed, since closing may replace it. Fail
    // keeps the same order.
    ZT_DEBUG_OUT("ZentraSocket::Run(): connect failed, errno = %d", GetLastError());
    CloseSocket();
    m_connectProgress = ECP_NOT_STARTED;
    m_state = ESS_FAILED;
}

void ZentraSocket::RunSending()
{
    int ready = Select(1);
    if (ready < 0)
    {
        Fail("select for sending");
        return;
    }
    if (ready == 0)
        return;
    // The observer is asked again on every call and m_bytesSent is an offset into its data, so the
    // request must not change while it is being sent.
    int length = m_observer ? m_observer->GetRequestLength() : 0;
    const char* data = m_observer ? m_observer->GetRequestData() : nullptr;
    if (m_bytesSent < length && data)
    {
        int piece = length - m_bytesSent;
        if (piece > kBufferSize)
            piece = kBufferSize;
        // Send may take fewer bytes than offered. Only the accepted count is added, and the rest
        // goes out on later calls, at most kBufferSize at a time.
        int sent = Send(data + m_bytesSent, piece);
        if (sent < 0)
        {
            Fail("send");
            return;
        }
        m_bytesSent += sent;
    }
    // This also holds for an empty request or a missing observer, where length is 0 and receiving
    // starts at once.
    if (m_bytesSent >= length)
    {
        ZT_DEBUG_OUT("ZentraSocket::Run(): %d bytes sent in %d ms", m_bytesSent,
                     ZT_API_GET_TIME() - m_sendStartTime);
        m_recvCount = 0;
        m_response.clear();
        m_headerPending = true;
        m_hasLength = false;
        m_chunked = false;
        m_state = ESS_RECEIVING;
        m_recvStartTime = ZT_API_GET_TIME();
    }
}

void ZentraSocket::RunReceiving()
{
    if (Select(0) < 1)
        return;
    std::memset(m_recvBuffer, 0, sizeof(m_recvBuffer));
    int received = Recv(m_recvBuffer, kBufferSize);
    if (received < 0)
    {
        Fail("receive");
        if (m_observer)
            m_observer->SetResponseLen(0);
        return;
    }
    if (received == 0)
    {
        OnServerClosed();
        return;
    }
    m_recvCount += received;
    // The size is checked before the append, so m_response never grows beyond kMaxResponseSize.
    // The count includes the header while that is still in the buffer.
    if (m_response.size() + static_cast<std::size_t>(received) > static_cast<std::size_t>(kMaxResponseSize))
    {
        ZT_DEBUG_OUT("ZentraSocket::Run(): response larger than %d bytes, giving up", kMaxResponseSize);
        Fail("response too large");
        if (m_observer)
            m_observer->SetResponseLen(0);
        return;
    }
    m_response.append(m_recvBuffer, static_cast<std::size_t>(received));
    if (m_headerPending)
    {
        // The header may arrive in several pieces; until its blank line is found the bytes just
        // collect in m_response.
        int end = HeaderEnd();
        if (end <= 0)
            return;
        if (ParseHttpHeader("Content-Length") >= 0)
        {
            m_expectedLength = CalculateTotalLength();
            m_hasLength = true;
            ZT_DEBUG_OUT("ZentraSocket::Run(): %d bytes of data to receive", m_expectedLength);
        }
        // The length and the transfer coding must be read before RemoveHttpHeader, which erases
        // the text they are read from. Body bytes that came with the end of the header stay in
        // m_response.
        m_chunked = IsChunkedTransfer();
        RemoveHttpHeader();
        m_headerPending = false;
    }
    // From here on the buffer holds body bytes only, so the observer's count excludes the header.
    // For a chunked reply it still includes the size lines.
    if (m_observer)
        m_observer->SetResponseLen(static_cast<int>(m_response.size()));
    // With an announced length of 0 this is true as soon as the header is removed. The connection
    // is closed and the body delivered on the next Run.
    if (m_hasLength && static_cast<long long>(m_response.size()) == m_expectedLength)
        m_state = ESS_CLOSING;
    // A chunked body ends at its last chunk: a server that keeps the connection open must not
    // make the exchange wait for a close that never comes.
    if (!m_hasLength && m_chunked && isChunkedBodyComplete(m_response))
    {
        ParseChunkedContent();
        m_state = ESS_CLOSING;
    }
}

void ZentraSocket::OnServerClosed()
{
    ZT_DEBUG_OUT("ZentraSocket::Run(): server closed, %d bytes received in %d ms", m_recvCount,
                 ZT_API_GET_TIME() - m_recvStartTime);
    CloseSocket();
    // A reply whose header never ended, or that is shorter than its announced length, was cut
    // off: it is a failed exchange, not a reply.
    if (m_headerPending)
    {
        Fail("connection closed before the end of the header");
        m_response.clear();
        return;
    }
    // With a length of 100 and 60 bytes received the exchange fails and the partial body is
    // dropped. A reply with neither a length nor chunks passes, because for it the close is the
    // normal end.
    if (m_hasLength && m_expectedLength > 0 && static_cast<long long>(m_response.size()) < m_expectedLength)
    {
        ZT_DEBUG_OUT("ZentraSocket::Run(): connection closed after %d of %d bytes",
                     static_cast<int>(m_response.size()), m_expectedLength);
        Fail("connection closed before the end of the body");
        m_response.clear();
        return;
    }
    if (!m_hasLength && m_chunked)
        ParseChunkedContent();
    Deliver();
}

void ZentraSocket::Deliver()
{
    m_state = ESS_DONE;
    std::string body;
    // The body moves to a local string and the state is set first, so the observer can call Start
    // from its callback without destroying the data it is reading. The pointer it receives is
    // valid only during the call.
    body.swap(m_response);
    if (m_observer)
        m_observer->SetResponseData(body.data(), static_cast<int>(body.size()));
}

void ZentraSocket::Fail(const char* reason)
{
    ZT_DEBUG_OUT("ZentraSocket::Run(): %s failed, errno = %d", reason, GetLastError());
    CloseSocket();
    m_state = ESS_FAILED;
}

int ZentraSocket::HeaderEnd() const
{
    // The result is the position of the blank line's first byte, so a block cut at it has no line
    // break after its last field.
    std::size_t end = m_response.find("\r\n\r\n");
    return end == std::string::npos ? -1 : static_cast<int>(end);
}

int ZentraSocket::ParseHttpHeader(const char* name) const
{
    int end = HeaderEnd();
    if (!name || end < 0)
        return -1;
    // The search covers the header block only, so the same text inside a body already received is
    // not found. Case is ignored, and any part of the block can match, not just field names.
    std::string block = lowerAscii(m_response.substr(0, static_cast<std::size_t>(end)));
    std::size_t found = block.find(lowerAscii(name));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

int ZentraSocket::CalculateTotalLength() const
{
    int end = HeaderEnd();
    if (end < 0)
        return 0;
    std::string block = m_response.substr(0, static_cast<std::size_t>(end));
    // The line break at the front ties the match to the start of a line, so "X-Content-Length:"
    // does not match.
    static const char* const forms[] = {"\r\nContent-Length:", "\r\nContent-length:"};
    for (const char* form : forms)
    {
        std::size_t field = block.find(form);
        if (field == std::string::npos)
            continue;
        std::size_t value = field + std::strlen(form);
        std::size_t lineEnd = block.find("\r\n", value);
        if (lineEnd == std::string::npos)
            return -1;
        // Only the text up to the end of the line is converted: "Content-Length: 42" gives 42.
        return ZT_API_ATOI(block.substr(value, lineEnd - value).c_str());
    }
    return 0;
}

void ZentraSocket::RemoveHttpHeader()
{
    int end = HeaderEnd();
    // The 4 extra bytes are the "\r\n\r\n" itself, so the body starts at position 0 afterwards.
    if (end > 0)
        m_response.erase(0, static_cast<std::size_t>(end) + 4);
}

bool ZentraSocket::IsChunkedTransfer() const
{
    int end = HeaderEnd();
    if (end < 0)
        return false;
    std::string block = lowerAscii(m_response.substr(0, static_cast<std::size_t>(end)));
    std::size_t field = block.find("\r\ntransfer-encoding:");
    if (field == std::string::npos)
        return false;
    // The search starts 2 bytes on because the match begins with a line break and would otherwise
    // find itself. When the field is the last one, no break follows and the rest of the block is
    // taken.
    std::size_t lineEnd = block.find("\r\n", field + 2);
    std::string line =
        block.substr(field, lineEnd == std::string::npos ? std::string::npos : lineEnd - field);
    return line.find("chunked") != std::string::npos;
}

void ZentraSocket::ParseChunkedContent()
{
    std::string copy;
    // The raw body moves to copy, and m_response is rebuilt from the chunk data alone:
    // "4\r\nabcd\r\n5\r\nefghi\r\n0\r\n" becomes "abcdefghi".
    copy.swap(m_response);
    ZT_DEBUG_OUT("The http content is: %d bytes\n", static_cast<int>(copy.size()));

    auto readSize = [&copy](std::size_t line, long& size, std::size_t& data)
    {
        if (!readChunkSize(copy, line, size, data))
            return false;
        ZT_DEBUG_OUT("chunk size line at %d: %d bytes", static_cast<int>(line), static_cast<int>(size));
        return true;
    };

    // A body that does not begin with a size line yields nothing, as m_response is already empty.
    std::size_t first = copy.find("\r\n");
    if (first == std::string::npos || first == 0)
        return;
    long size = 0;
    std::size_t data = 0;
    // The result needs no check, since the line break found above guarantees that the first size
    // line has an end.
    readSize(0, size, data);
    while (size >= 1)
    {
        // The connection may have closed inside a chunk, so the size is limited to the bytes
        // present. Those are kept, and the loop stops after a shortened chunk.
        std::size_t available = data < copy.size() ? copy.size() - data : 0;
        std::size_t take =
            static_cast<unsigned long>(size) < available ? static_cast<std::size_t>(size) : available;
        m_response.append(copy, data < copy.size() ? data : copy.size(), take);
        if (take < static_cast<unsigned long>(size))
            break;
        // The 2 skips the line break after the data. In the example the first chunk has its data
        // at 3, so the next size line is at 3 + 4 + 2 = 9.
        std::size_t next = data + take + 2;
        if (next > copy.size() || !readSize(next, size, data))
            break;
    }
    ZT_DEBUG_OUT("chunked body decoded: %d bytes", static_cast<int>(m_response.size()));
}
