/*
 * Builds the login, registration and timed requests as "|"-separated keys and values, and turns
 * the replies into the player's session values. A Send method hands its record to ZentraRequest
 * with the request number; the same number selects the reply handling in OnUpdateSuccess or
 * OnUpdateFailure. The login reply sets the user id that the timed requests carry, so a login has
 * to come before them. Keep-alives depend on regular calls of Update, which sends a due one before
 * the base poll.
 */
#include "extern/Zentra/src/Online/Login/ZentraLogin.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraObserver.h"
#include "extern/Zentra/src/Online/Common/ZentraReplyFields.h"
#include "extern/Zentra/src/Online/Common/ZentraRequest.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

const int kLogin = 15;
const int kRegister = 11;
const int kKeepAlive = 16;
const int kLobbyServer = 107;
const int kTokenBufferSize = 4096;

// The copy is made before the old text is freed, so text may be the field's own content, as when
// SendLogin is given the pointer from GetLanguage. Pointers read from the field earlier dangle
// afterwards.
void replaceText(char*& field, const char* text)
{
    char* copy = ZT_API_STRNEW(text);
    delete[] field;
    field = copy;
}

bool isEmpty(const char* text)
{
    return !text || !*text;
}

} // namespace

ZentraLogin::ZentraLogin()
    : m_t(0), m_isLoggedIn(false), m_lastTimedRequest(0), m_n(nullptr), m_un(nullptr), m_language(nullptr),
      m_gct(nullptr), m_suggestedUserName(nullptr), m_tk(nullptr), m_tke(0), m_sid{}
{
    LoadConfig();
    CreateHttp();
}

ZentraLogin::~ZentraLogin()
{
    delete[] m_n;
    delete[] m_un;
    delete[] m_language;
    delete[] m_gct;
    delete[] m_suggestedUserName;
    delete[] m_tk;
}

int ZentraLogin::SendLogin(const char* userName, const char* password, const char* deviceId, int o,
                           const char* d, const char* language, bool service, const char* sid)
{
    // The name is checked first, so a login lacking both texts reports 46, not 47. An empty text
    // counts as missing here, unlike in sendRegister, which refuses null only.
    if (isEmpty(userName))
        return ZentraRequest::Refuse(*this, kLogin, 46);
    if (isEmpty(password))
        return ZentraRequest::Refuse(*this, kLogin, 47);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|p|%s|", kLogin, static_cast<int>(m_pxi), userName, password);
    if (o > 0)
        request.Add("o|%d|", o);
    if (d)
        request.Add("d|%s|", d);
    request.Add("un|%d|", 1).Add("n|%d|", 1);
    if (language)
    {
        request.Add("l|%s|", language);
        // Stored before the request goes out, so GetLanguage gives this language even if the login
        // fails. A null language keeps the former one.
        replaceText(m_language, language);
    }
    // m_t comes from an earlier login or keep-alive reply; it starts at 0, so the first login
    // leaves the key out.
    if (m_t > 0)
        request.Add("t|%d|", m_t);
    if (deviceId)
        request.Add("udid|%s|", deviceId);
    request.Add("qvlive|%d|", service ? 1 : 0);
    if (ZentraSereverConfig::GetGameVersion()[0] != '\0')
        request.Add("ver|%s|", ZentraSereverConfig::GetGameVersion());
    if (sid)
        request.Add("sid|%s|", sid);
    // The record holds the password: the trace names the request and its size only.
    ZT_DEBUG_OUT("[Login] request %d, %d bytes\n", kLogin, request.Length());
    return request.Send(*this, kLogin, false);
}

int ZentraLogin::sendRegister(const char* userName, const char* password, const char* email,
                              const char* country, bool emailFlag, const char* deviceId, bool o,
                              const char* d, bool service)
{
    if (!userName || !password || !email || !country)
        return ZentraRequest::Refuse(*this, kRegister, -100);
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|p|%s|e|%s|c|%s|ef|%d|o|%d|", kRegister, static_cast<int>(m_pxi), userName,
                password, email, country, emailFlag ? 1 : 0, o ? 1 : 0);
    if (d)
        request.Add("d|%s|", d);
    if (deviceId)
        request.Add("udid|%s|", deviceId);
    if (ZentraSereverConfig::GetGameVersion()[0] != '\0')
        request.Add("ver|%s|", ZentraSereverConfig::GetGameVersion());
    request.Add("qvlive|%d|", service ? 1 : 0);
    ZT_DEBUG_OUT("ZentraUser::sendRegister request %d, %d bytes\n", kRegister, request.Length());
    return request.Send(*this, kRegister, false);
}

int ZentraLogin::SendTimedRequest(int id)
{
    ZentraRequest request;
    request.Add("f|%d|i|%d|u|%s|", id, static_cast<int>(m_pxi), m_uid);
    // Taken whatever Send returns, so a keep-alive that fails is not repeated at each Update but
    // waits out a full interval.
    m_lastTimedRequest = ZT_API_GET_TIME();
    // The user id is the lobby's credential: not traced.
    ZT_DEBUG_OUT(id == kKeepAlive ? "SendKeepAlive request %d, %d bytes\n"
                                  : "SendGetLobbyServer request %d, %d bytes\n",
                 id, request.Length());
    return request.Send(*this, id, false);
}

int ZentraLogin::SendGetLobbyServer()
{
    return SendTimedRequest(kLobbyServer);
}

int ZentraLogin::SendKeepAlive()
{
    return SendTimedRequest(kKeepAlive);
}

bool ZentraLogin::ShouldSendKeepAlive() const
{
    // The comparison is strict: after a timed request at 100000, the next keep-alive is due at
    // 190001, not at 190000. A login does not set m_lastTimedRequest, so until the first timed
    // request the clock is compared with 0.
    return m_isLoggedIn && ZT_API_GET_TIME() - m_lastTimedRequest > kKeepAliveIntervalMs;
}

void ZentraLogin::KeepAlive()
{
    // A keep-alive never replaces a request in flight, whose caller would otherwise wait for ever;
    // it goes out at the first idle poll instead.
    if (!m_inProgress && ShouldSendKeepAlive())
        SendKeepAlive();
}

void ZentraLogin::Update()
{
    KeepAlive();
    ZentraWebComponent::Update();
}

// Collects the whole reply as pairs first, so the order of the keys does not matter. An empty key
// ends the reading; a key with an empty value is dropped and counts as missing. emplace keeps the
// first of two equal keys.
void ZentraLogin::ReadLoginReply()
{
    std::map<std::string, std::string> pairs;
    std::vector<char> key(kTokenBufferSize);
    std::vector<char> value(kTokenBufferSize);
    for (;;)
    {
        GetNextResponseToken(key.data(), key.size());
        if (key[0] == '\0')
            break;
        GetNextResponseToken(value.data(), value.size());
        if (value[0] == '\0')
            continue;
        pairs.emplace(key.data(), value.data());
    }
    auto uid = pairs.find("u");
    if (uid == pairs.end())
    {
        if (m_observer)
            m_observer->OnRequestFailure(kLogin, 40);
        return;
    }
    SetUID(uid->second.c_str());
    ZT_DEBUG_OUT("m_uid set, %d bytes", ZT_API_STRLEN(m_uid));
    auto t = pairs.find("t");
    if (t == pairs.end())
    {
        if (m_observer)
            m_observer->OnRequestFailure(kLogin, 40);
        return;
    }
    m_t = ZentraParseInt(t->second);
    // From here on the keys are optional: one that is missing leaves the value of an earlier login
    // in place.
    auto found = pairs.find("un");
    if (found != pairs.end())
        replaceText(m_un, found->second.c_str());
    found = pairs.find("n");
    if (found != pairs.end())
        replaceText(m_n, found->second.c_str());
    found = pairs.find("gct");
    if (found != pairs.end())
        replaceText(m_gct, found->second.c_str());
    found = pairs.find("tk");
    if (found != pairs.end())
        replaceText(m_tk, found->second.c_str());
    found = pairs.find("tke");
    if (found != pairs.end())
    {
        // Minutes to seconds, kept inside the int range.
        long long seconds = static_cast<long long>(ZentraParseInt(found->second)) * 60;
        // A value of 60 gives 3600. 35791395 would give 2147483700, above INT_MAX, and is clamped;
        // the long long product keeps the multiplication itself from overflowing.
        m_tke = seconds > INT_MAX ? INT_MAX : (seconds < INT_MIN ? INT_MIN : static_cast<int>(seconds));
    }
    found = pairs.find("sid");
    if (found != pairs.end())
    {
        // The sid is kept in its 128-byte array: a longer one is cut.
        std::memset(m_sid, 0, sizeof(m_sid));
        // strncpy writes no terminator when it copies the full 127 bytes; the cleared last byte
        // serves as one.
        std::strncpy(m_sid, found->second.c_str(), sizeof(m_sid) - 1);
    }
    m_isLoggedIn = true;
    if (m_observer)
        m_observer->OnRequestSuccess(kLogin, m_replyCursor, ZT_API_STRLEN(m_replyCursor));
}

void ZentraLogin::OnUpdateSuccess(int id)
{
    if (id == kLogin)
    {
        // The observer is told in there, so the base handling is skipped for a login.
        ReadLoginReply();
        return;
    }
    if (id == kKeepAlive)
    {
        char token[kTokenSize];
        // Steps over the key without checking it; the token after it is the new m_t.
        GetNextResponseToken(token);
        m_t = GetNextResponseIntToken();
    }
    ZentraWebComponent::OnUpdateSuccess(id);
}

void ZentraLogin::OnUpdateFailure(int id)
{
    int code = GetNextResponseIntToken();
    if (id == kRegister && code == 48 && IsNextResponseStringToken("u"))
    {
        char name[kSuggestedNameLength + 1];
        GetNextResponseToken(name);
        delete[] m_suggestedUserName;
        // The new buffer is zero-filled, so copying the name without its terminator still leaves a
        // terminated text. Tokens 48, "u" and "player7" store "player7", before the observer is
        // told of the failure.
        m_suggestedUserName = new char[kSuggestedNameLength + 1]();
        std::memcpy(m_suggestedUserName, name, std::strlen(name));
    }
    if (m_observer)
        m_observer->OnRequestFailure(id, code);
}
