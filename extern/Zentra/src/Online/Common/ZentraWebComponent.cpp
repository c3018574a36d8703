/*
 * Turns a "|" separated request record into an HTTP exchange and the reply into an observer call.
 * LoadConfig supplies the strings from which CreateHttp builds the client; a send encodes the
 * record and hands it to m_http, and Update polls that client until it finishes, fails or times
 * out. The reply is parsed in place: m_replyCursor points into the client's response and each
 * token read moves it on, so the readers must be called in the order of the reply's fields.
 */
#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"
#include "extern/Zentra/src/Online/Common/ZentraObserver.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Added to the id of a "g" reply: "g|7|r|s|" is reported as id 507, "f|7|r|s|" as id 7.
const int kGameReplyIdOffset = 500;

// The URL must not be null, as its length is taken at once.
bool isUsableUrl(const char* url)
{
    // The limit also guarantees that the host part fits, with its terminator, into LoadConfig's
    // host buffer of the same size.
    if (std::strlen(url) >= static_cast<std::size_t>(ZentraHttp::kMaxUrlSize))
        return false;
    // Read as unsigned, so bytes from 0x80 up pass; as negative chars they would count as control
    // characters and be refused.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(url); *p; ++p)
    {
        if (*p <= 0x20 || *p == 0x7F)
            return false;
    }
    return true;
}

} // namespace

// Sends are refused in this state, until LoadConfig has kept a URL and CreateHttp has made a
// client.
ZentraWebComponent::ZentraWebComponent()
    : m_server_address(nullptr), m_php_address(nullptr), m_php_version(nullptr), m_url(nullptr),
      m_http(nullptr), m_replyCursor(nullptr), m_replyLength(0), m_inProgress(false), m_sendTime(0),
      m_requestId(-1)
{
}

ZentraWebComponent::~ZentraWebComponent()
{
    delete[] m_server_address;
    delete[] m_php_address;
    delete[] m_php_version;
    delete[] m_url;
    delete m_http;
}

// An existing m_http is not rebuilt here, so CreateHttp has to follow before a client uses the new
// values.
int ZentraWebComponent::LoadConfig()
{
    delete[] m_php_version;
    m_php_version = ZT_API_STRNEW(ZentraSereverConfig::GetPhpVer());
    m_pxi = static_cast<unsigned int>(ZentraSereverConfig::GetPxi());

    delete[] m_url;
    delete[] m_server_address;
    delete[] m_php_address;
    // Cleared before the check: after a refusal PrepareSend finds no URL, and the destructor does
    // not free the old strings a second time.
    m_url = m_server_address = m_php_address = nullptr;
    const char* url = ZentraSereverConfig::GetZentraURL();
    // The URL comes from the configuration server: one that could break the request line is
    // refused here, so that every later send is refused instead.
    if (!isUsableUrl(url))
    {
        ZT_DEBUG_OUT("ZentraWebComponent::LoadConfig() refused the web-service URL (%d bytes)",
                     ZT_API_STRLEN(url));
        return 0;
    }
    m_url = ZT_API_STRNEW(url);
    char host[ZentraHttp::kMaxUrlSize];
    int hostStart = ZT_API_PARSE_DATA(url, host, 2, '/');
    m_server_address = ZT_API_STRNEW(host);
    const char* path = "";
    if (hostStart >= 0)
    {
        const char* afterHost = url + hostStart + std::strlen(host);
        if (*afterHost == '/')
            path = afterHost;
    }
    m_php_address = ZT_API_STRNEW(path);
    return 1;
}

void ZentraWebComponent::CreateHttp()
{
    delete m_http;
    m_http = new ZentraHttp(m_server_address, m_php_version, m_php_address);
}

// Cancel runs before the observer is told, so an observer that sends again from OnNetworkError
// starts from an idle component and its new request is not wiped.
int ZentraWebComponent::RefuseRequest(const char* reason)
{
    ZT_DEBUG_OUT("ZentraWebComponent: request refused before sending: %s", reason);
    Cancel();
    if (m_observer)
        m_observer->OnNetworkError();
    return 0;
}

// Common first half of both sends. On 0 the refusal has already been reported and there is nothing
// to free; on 1 the caller owns the encoded text and must release it with delete[].
int ZentraWebComponent::PrepareSend(const char* request, char*& encoded, bool byPost)
{
    encoded = nullptr;
    // Set ahead of the checks because a refusal clears it again through Cancel.
    m_inProgress = true;
    m_replyCursor = nullptr;
    m_replyLength = 0;
    if (!request)
        return RefuseRequest("no request");
    if (!m_http || !m_url)
        return RefuseRequest("no web-service URL");
    encoded = SSEncDec_String2Blob(request);
    char field[kTokenSize];
    // Counting from 0, field 1 is the request id: "f|12|ab" gives 12.
    ZT_API_PARSE_DATA(request, field, 1, '|');
    // A POST leaves the id and send time of the last GET as they were.
    if (!byPost)
    {
        m_requestId = ZT_API_ATOI(field);
        m_sendTime = ZT_API_GET_TIME();
    }
    return 1;
}

int ZentraWebComponent::SendByGet(const char* request)
{
    char* encoded = nullptr;
    if (!PrepareSend(request, encoded, false))
        return 0;
    char envelope[kEnvelopeSize];
    int written = std::snprintf(envelope, sizeof(envelope), "b=%s", encoded);
    delete[] encoded;
    // snprintf returns the length the whole text needs. With 4093 encoded bytes that is 4095,
    // which fits with its terminator; one byte more gives 4096 and is refused rather than sent
    // cut.
    if (written < 0 || written >= kEnvelopeSize)
        return RefuseRequest("the encoded request does not fit the envelope");
    // The envelope is only an encoding of the request, which may hold credentials: the trace
    // names the request and its size.
    ZT_DEBUG_OUT("SendByGet request %d, %d bytes\n", m_requestId, written);
    if (!m_http->sendByGet(m_url, envelope))
        return RefuseRequest("refused by the HTTP client");
    return 1;
}

// The envelope grows with the request, so the kEnvelopeSize limit of SendByGet does not apply
// here.
int ZentraWebComponent::SendByPost(const char* request)
{
    char* encoded = nullptr;
    if (!PrepareSend(request, encoded, true))
        return 0;
    std::string envelope("b=");
    envelope += encoded;
    delete[] encoded;
    ZT_DEBUG_OUT("SendByPost buffer length %d\n", static_cast<int>(envelope.size()) - 2 + 32);
    if (!m_http->sendByPost(m_url, envelope.c_str()))
        return RefuseRequest("refused by the HTTP client");
    return 1;
}

// Also forgets the request id and send time, so a caller that still needs the id must read it
// first. Works without a client too, which RefuseRequest relies on.
void ZentraWebComponent::Cancel()
{
    m_inProgress = false;
    ZT_DEBUG_OUT("ZentraWebComponent::Cancel()!!\n");
    m_replyCursor = nullptr;
    m_replyLength = 0;
    if (m_http)
        m_http->Cancel();
    m_sendTime = 0;
    m_requestId = -1;
}

// The client is polled before the time is checked, so an exchange that ends in this very step is
// still delivered, however late. The time-out must skip a POST because PrepareSend leaves
// m_sendTime alone for it: the difference would count from an older GET or from 0.
void ZentraWebComponent::Update()
{
    if (!m_inProgress || !m_http)
        return;
    m_http->UpdateRequest();
    if (m_http->IsInProgress())
    {
        // Only a GET times out; a POST runs until it ends or is cancelled.
        if (!m_http->IsSendByPost() && ZT_API_GET_TIME() - m_sendTime > kRequestTimeoutMs)
        {
            // Saved first, since Cancel sets m_requestId to -1.
            int id = m_requestId;
            Cancel();
            if (m_observer)
                m_observer->OnRequestTimeout(id);
        }
        return;
    }
    // Cleared before the outcome is reported, so that an observer can start the next request from
    // its callback without having it marked idle afterwards.
    m_inProgress = false;
    if (m_http->IsErrorOccurred())
    {
        Cancel();
        if (m_observer)
            m_observer->OnNetworkError();
        return;
    }
    OnUpdateParse();
}

// The head is a kind, an id, the literal "r" and a result. "f|12|r|s|data" ends in
// OnUpdateSuccess(12) with the cursor on "data"; "g|12|r|e|3" ends in OnUpdateFailure(512), which
// reads 3 as the error code. An empty reply or a head that breaks this pattern before the result
// counts as a network error.
void ZentraWebComponent::OnUpdateParse()
{
    m_replyCursor = m_http ? m_http->GetResponse() : nullptr;
    m_replyLength = m_http ? m_http->GetResponseLen() : 0;
    if (!m_replyCursor || m_replyLength == 0)
    {
        if (m_observer)
            m_observer->OnNetworkError();
        return;
    }
    char token[kHeadTokenSize];
    GetNextResponseToken(token);
    int id = 0;
    if (std::strcmp(token, "f") == 0)
        id = GetNextResponseIntToken();
    else if (std::strcmp(token, "g") == 0)
        id = GetNextResponseIntToken() + kGameReplyIdOffset;
    else
    {
        if (m_observer)
            m_observer->OnNetworkError();
        return;
    }
    if (!IsNextResponseStringToken("r"))
    {
        if (m_observer)
            m_observer->OnNetworkError();
        return;
    }
    GetNextResponseToken(token);
    if (std::strcmp(token, "s") == 0)
        OnUpdateSuccess(id);
    else if (std::strcmp(token, "e") == 0)
        OnUpdateFailure(id);
    else
        // Neither success nor error: nothing is reported and the component is idle again.
        ZT_DEBUG_OUT("ZentraWebComponent: reply %d is neither success nor error; not reported", id);
}

// Hands out a pointer into the client's response, not a copy. The length is counted from the
// cursor because m_replyLength still includes the head already read.
void ZentraWebComponent::OnUpdateSuccess(int id)
{
    if (m_observer)
        m_observer->OnRequestSuccess(id, m_replyCursor, ZT_API_STRLEN(m_replyCursor));
}

void ZentraWebComponent::OnUpdateFailure(int id)
{
    int code = GetNextResponseIntToken();
    if (m_observer)
        m_observer->OnRequestFailure(id, code);
}

// Each call consumes one field and its separator: "12||x" yields "12", "" and "x". Past the end,
// or without a reply, it keeps yielding an empty token, which looks the same as an empty field.
// The reply must be null-terminated, as the scan has no other limit.
char* ZentraWebComponent::GetNextResponseToken(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    if (!m_replyCursor || *m_replyCursor == '\0')
        return buffer;
    if (*m_replyCursor == '|')
    {
        ++m_replyCursor;
        return buffer;
    }
    std::size_t length = 0;
    while (m_replyCursor[length] && m_replyCursor[length] != '|')
        ++length;
    std::size_t copied = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, m_replyCursor, copied);
    buffer[copied] = '\0';
    // Advances by the full length, not the copied one, so the rest of a cut token is not mistaken
    // for the next field.
    m_replyCursor += length;
    if (*m_replyCursor == '|')
        ++m_replyCursor;
    return buffer;
}

int ZentraWebComponent::GetNextResponseIntToken()
{
    char token[kTokenSize];
    return ZT_API_ATOI(GetNextResponseToken(token));
}

// The token is consumed even when it does not match, so one token cannot be tested against two
// texts this way.
bool ZentraWebComponent::IsNextResponseStringToken(const char* text)
{
    char token[kTokenSize];
    GetNextResponseToken(token);
    return text && std::strcmp(token, text) == 0;
}

bool ZentraWebComponent::IsValidRequestValue(const char* value)
{
    // A "|" would end the value early and add fields of the sender's choosing. Every other
    // byte is carried by the request codec, so it is sent as it is.
    return !value || std::strchr(value, '|') == nullptr;
}

// Builds the record in a string and copies it out only when complete, so the buffer never holds a
// cut record. "f|%d|%s|" with 12 and "ab" gives "f|12|ab|" and returns 8. Only "%s" values are
// checked for "|"; the format supplies the real separators. The arguments must match the format,
// as va_arg cannot check their types.
int ZentraWebComponent::FormatRequest(char* buffer, std::size_t size, const char* format, ...)
{
    if (!buffer || size == 0 || !format)
        return -1;
    std::string record;
    bool refused = false;
    int valueIndex = 0;
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p && !refused; ++p)
    {
        // A "%" that ends the format has no kind letter after it and is copied as it stands.
        if (*p != '%' || p[1] == '\0')
        {
            record.push_back(*p);
            continue;
        }
        char kind = *++p;
        // The longest 32-bit value, "-2147483648", takes 12 bytes with its terminator.
        char number[16];
        if (kind == 'd')
        {
            std::snprintf(number, sizeof(number), "%d", va_arg(args, int));
            record += number;
        }
        else if (kind == 'u')
        {
            std::snprintf(number, sizeof(number), "%u", va_arg(args, unsigned int));
            record += number;
        }
        else if (kind == 's')
        {
            const char* value = va_arg(args, const char*);
            ++valueIndex;
            if (!IsValidRequestValue(value))
            {
                // The value itself may be a password: the trace names its position only.
                ZT_DEBUG_OUT("FormatRequest: text value %d holds a field separator", valueIndex);
                refused = true;
            }
            else if (value)
                record += value;
        }
        else
        {
            // Turns "%%" into "%". Any other letter is copied without its "%" and takes no
            // argument.
            record.push_back(kind);
        }
    }
    // A refusal leaves the loop through the flag instead of returning, so that va_end runs in that
    // case too.
    va_end(args);
    buffer[0] = '\0';
    if (refused)
        return -1;
    // Equal sizes are refused as well, because the terminator needs one more byte.
    if (record.size() >= size)
    {
        ZT_DEBUG_OUT("FormatRequest: the request needs %d bytes, more than %d",
                     static_cast<int>(record.size()), static_cast<int>(size) - 1);
        return -1;
    }
    std::memcpy(buffer, record.c_str(), record.size() + 1);
    return static_cast<int>(record.size());
}
