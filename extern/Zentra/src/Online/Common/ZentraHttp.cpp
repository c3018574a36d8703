/*
 * Builds one GET or POST request at a time and drives it over a socket created in the constructor
 * with this object as its observer. Both send paths check the url and format the head in a local
 * buffer before they replace the stored request, so a refused call leaves the earlier one as it
 * was. They then start the socket, which UpdateRequest steps and Cancel stops. GetRequestData
 * picks the GET head or the POST buffer by m_isPost, so that flag has to be set before Start.
 */
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSocket.h"
#include "extern/Zentra/src/Online/Common/ZentraSocketFactory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const int kDefaultPort = 80;

// Bytes that would end or split a request line or header: controls, blank and DEL.
bool hasLineBreakingBytes(const char* text)
{
    // Read as unsigned, because bytes from 0x80 up would compare as negative, and so as controls,
    // where char is signed.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        if (*p <= 0x20 || *p == 0x7F)
            return true;
    }
    return false;
}

// Splits "host:port" into the host to connect to and the port; a host without a port uses port 80.
std::string splitHostPort(const char* serverHost, int& port)
{
    port = kDefaultPort;
    if (!serverHost)
        return std::string();
    std::string host(serverHost);
    // The last colon splits the text: "example.com:8080" gives host "example.com" and port 8080.
    std::size_t colon = host.rfind(':');
    if (colon == std::string::npos)
        return host;
    std::string digits = host.substr(colon + 1);
    // With at most five digits the largest value atoi sees is 99999, which fits an int and then
    // fails the range check.
    bool valid =
        !digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos;
    int value = valid ? std::atoi(digits.c_str()) : 0;
    if (value < 1 || value > 65535)
    {
        ZT_DEBUG_OUT("ZentraHttp: invalid port in server host %s", serverHost);
        return host;
    }
    port = value;
    return host.substr(0, colon);
}

} // namespace

ZentraHttp::ZentraHttp(const char* serverHost, const char* scriptVersion, const char* scriptPath)
    : m_socket(nullptr), m_head(), m_response(nullptr), m_responseLen(0),
      m_server_address(ZT_API_STRNEW(serverHost)), m_php_script_version(ZT_API_STRNEW(scriptVersion)),
      m_php_address(ZT_API_STRNEW(scriptPath)), m_postBuffer(nullptr), m_postLen(0), m_isPost(false)
{
    if (m_server_address)
        ZT_DEBUG_OUT("ZentraHttp::server_address %s", m_server_address);
    if (m_php_script_version)
        ZT_DEBUG_OUT("ZentraHttp::m_php_script_version %s", m_php_script_version);
    if (m_php_address)
        ZT_DEBUG_OUT("ZentraHttp::m_php_address %s", m_php_address);
    int port = kDefaultPort;
    std::string host = splitHostPort(serverHost, port);
    // Created after the other members are set, because the socket is given this object. A null
    // server host is passed on as null, not as an empty text.
    m_socket = ZentraSocketFactory::GetSocket(serverHost ? host.c_str() : nullptr, port, this);
}

ZentraHttp::~ZentraHttp()
{
    // Has to come before the socket is deleted, because Cancel calls into m_socket.
    Cancel();
    delete[] m_server_address;
    delete[] m_php_script_version;
    delete[] m_php_address;
    delete m_socket;
}

const char* ZentraHttp::GetRequestData()
{
    return m_isPost ? m_postBuffer : m_head;
}

int ZentraHttp::GetRequestLength()
{
    return m_isPost ? m_postLen : static_cast<int>(strnlen(m_head, sizeof(m_head)));
}

void ZentraHttp::SetResponseData(const char* data, int length)
{
    // The data must not point into the current response, which is freed before the copy is made.
    FreeResponse();
    if (length < 0)
        length = 0;
    // The extra zero byte terminates the body, so a length of 0 stores an empty text rather than
    // null.
    m_response = new char[static_cast<std::size_t>(length) + 1]();
    if (data && length > 0)
        std::memcpy(m_response, data, static_cast<std::size_t>(length));
    m_responseLen = length;
}

void ZentraHttp::SetResponseLen(int length)
{
    // Changes the reported length only; the buffer keeps the size it was allocated with.
    m_responseLen = length;
}

void ZentraHttp::FreeResponse()
{
    delete[] m_response;
    m_response = nullptr;
    m_responseLen = 0;
}

bool ZentraHttp::CheckUrl(const char* url, char (&host)[kMaxUrlSize], const char* caller)
{
    // The length limit also guarantees that the host, a part of the url, fits its buffer of the
    // same size.
    if (std::strlen(url) >= static_cast<std::size_t>(kMaxUrlSize) || hasLineBreakingBytes(url))
    {
        ZT_DEBUG_OUT("%s refused: the url is too long or holds control characters", caller);
        return false;
    }
    ZT_API_PARSE_DATA(url, host, 2, '/');
    if (host[0] == '\0')
    {
        ZT_DEBUG_OUT("%s refused: the url names no host", caller);
        return false;
    }
    return true;
}

int ZentraHttp::SendGet(const char* url, const char* query, bool withVersion)
{
    ZT_DEBUG_OUT("ZentraHttp::sendByGet()\n");
    if (!url || !query)
    {
        ZT_DEBUG_OUT("ZentraHttp::sendByGet() invalid parameters\n");
        return 0;
    }
    char host[kMaxUrlSize];
    if (!CheckUrl(url, host, "ZentraHttp::sendByGet()"))
        return 0;
    // Without a stored version the request still carries "&v=", followed by nothing.
    const char* version = withVersion && m_php_script_version ? m_php_script_version : "";
    if (hasLineBreakingBytes(query) || hasLineBreakingBytes(version))
    {
        ZT_DEBUG_OUT("ZentraHttp::sendByGet() refused: control characters in the query");
        return 0;
    }
    char head[kHeadSize];
    int written =
        withVersion
            ? std::snprintf(head, sizeof(head), "GET %s?%s&v=%s HTTP/1.1\r\nHost: %s\r\n\r\n", url, query,
                            version, host)
            : std::snprintf(head, sizeof(head), "GET %s?%s HTTP/1.1\r\nHost: %s\r\n\r\n", url, query, host);
    // snprintf returns the length the whole text needs, so 1023 bytes still fit with the
    // terminator, while 1024 or more mean the head was cut.
    if (written < 0 || written >= kHeadSize)
    {
        ZT_DEBUG_OUT("ZentraHttp::sendByGet() refused: the request needs %d bytes, more than %d", written,
                     kHeadSize - 1);
        return 0;
    }
    // Nothing can be refused from here on, so the stored request is replaced, terminator included,
    // and the old response dropped before the exchange starts.
    std::memcpy(m_head, head, static_cast<std::size_t>(written) + 1);
    m_isPost = false;
    FreeResponse();
    if (withVersion)
    {
        ZT_DEBUG_OUT("Before Start() Begin");
        ZT_DEBUG_OUT("ZentraHttp::sendByGet() Start() Begin");
        Start();
        ZT_DEBUG_OUT("ZentraHttp::sendByGet() Start() End");
    }
    else
    {
        // Only the server configuration request goes out without the version; it carries no
        // credential, so the trace shows it whole.
        ZT_DEBUG_OUT("ZentraHttp::sendByGet() %s ", m_head);
        Start();
    }
    return 1;
}

int ZentraHttp::sendByGetWithNoVer(const char* url, const char* query)
{
    return SendGet(url, query, false);
}

int ZentraHttp::sendByGet(const char* url, const char* query)
{
    return SendGet(url, query, true);
}

int ZentraHttp::sendByPost(const char* url, const char* body)
{
    ZT_DEBUG_OUT("ZentraHttp::sendByPost()\n");
    if (!url || !body)
    {
        ZT_DEBUG_OUT("ZentraHttp::sendByPost() invalid parameters\n");
        return 0;
    }
    char host[kMaxUrlSize];
    if (!CheckUrl(url, host, "ZentraHttp::sendByPost()"))
        return 0;
    // The full body is built here rather than appended to the caller's text, which need not have
    // room for the version.
    std::string fullBody(body);
    // Content-length has to count this suffix too: body "a=1" with version "2" becomes "a=1&v=2",
    // 7 bytes.
    fullBody += "&v=";
    if (m_php_script_version)
        fullBody += m_php_script_version;
    if (fullBody.size() > static_cast<std::size_t>(ZentraSocket::kMaxResponseSize))
    {
        ZT_DEBUG_OUT("ZentraHttp::sendByPost() refused: body of %d bytes", static_cast<int>(fullBody.size()));
        return 0;
    }
    char head[kHeadSize];
    int written = std::snprintf(head, sizeof(head),
                                "POST %s HTTP/1.1\r\nHost: %s\r\nContent-type: "
                                "application/x-www-form-urlencoded\r\nContent-length: %d\r\n\r\n",
                                url, host, static_cast<int>(fullBody.size()));
    if (written < 0 || written >= kHeadSize)
    {
        ZT_DEBUG_OUT("ZentraHttp::sendByPost() refused: the head does not fit");
        return 0;
    }
    std::memcpy(m_head, head, static_cast<std::size_t>(written) + 1);
    // Head and body go into one block; the terminating zero allocated below is not part of the
    // length to send.
    std::size_t total = static_cast<std::size_t>(written) + fullBody.size();
    char* buffer = new char[total + 1]();
    std::memcpy(buffer, head, static_cast<std::size_t>(written));
    std::memcpy(buffer + written, fullBody.data(), fullBody.size());
    // The previous body is released only once its replacement is complete.
    delete[] m_postBuffer;
    m_postBuffer = buffer;
    m_postLen = static_cast<int>(total);
    m_isPost = true;
    Start();
    FreeResponse();
    return 1;
}

void ZentraHttp::Start()
{
    m_socket->Start();
}

void ZentraHttp::UpdateRequest()
{
    m_socket->Run();
}

void ZentraHttp::Cancel()
{
    // The socket is stopped before the buffer is freed, because GetRequestData hands out
    // m_postBuffer itself, not a copy.
    m_socket->Cancel();
    delete[] m_postBuffer;
    m_postBuffer = nullptr;
    m_postLen = 0;
    FreeResponse();
}

bool ZentraHttp::IsInProgress()
{
    return m_socket->IsInProgress();
}

bool ZentraHttp::IsErrorOccurred()
{
    return m_socket->IsErrorOccurred();
}
