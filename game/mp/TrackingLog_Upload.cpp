// The usage log's upload: the form of the oldest events, its encoding, the blocking POST and the
// server's answer.
#include "game/mp/TrackingLog.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"
#include "game/mp/MpShellServices.h"

#include <cstdio>
#include <cstring>

namespace
{

/// Upload keys of the details: "details1" .. "details5" and "cash".
enum EKey
{
    KEY_DETAILS1,
    KEY_DETAILS2,
    KEY_DETAILS3,
    KEY_DETAILS4,
    KEY_DETAILS5,
    KEY_CASH
};

// Indexed by `EKey`, so the order must follow the enumerators.
const char* const kKeyNames[] = {"details1", "details2", "details3", "details4", "details5", "cash"};

struct SDetailKey
{
    EKey key;
    int detail; // 1..12
};

// `count` must equal the number of pairs given. The unused ones are zero-filled and would read as
// "details1" with detail 0, which is the event's time in `entry[1]`.
struct SEventKeys
{
    int type;
    SDetailKey keys[6];
    int count;
};

// The detail keys each event type sends, in order; other types send the common keys only.
const SEventKeys kEventKeys[] = {
    {1949, {{KEY_DETAILS1, 1}, {KEY_DETAILS2, 5}, {KEY_DETAILS4, 4}, {KEY_CASH, 11}}, 4},
    {1950, {{KEY_DETAILS1, 2}, {KEY_DETAILS2, 5}, {KEY_DETAILS3, 3}, {KEY_DETAILS4, 4}, {KEY_CASH, 11}}, 5},
    {1951, {{KEY_DETAILS1, 1}, {KEY_DETAILS2, 5}}, 2},
    {1952, {{KEY_DETAILS1, 2}, {KEY_DETAILS2, 5}}, 2},
    {1954, {{KEY_DETAILS1, 7}, {KEY_CASH, 11}}, 2},
    {1955, {{KEY_DETAILS1, 8}, {KEY_CASH, 11}}, 2},
    {1956, {{KEY_DETAILS1, 9}}, 1},
    {1957, {{KEY_DETAILS1, 10}}, 1},
    {1958, {{KEY_DETAILS1, 9}, {KEY_CASH, 11}}, 2},
    {1959, {{KEY_DETAILS1, 10}, {KEY_CASH, 11}}, 2},
    {2612, {{KEY_DETAILS1, 1}, {KEY_DETAILS2, 5}, {KEY_DETAILS4, 4}, {KEY_DETAILS5, 12}, {KEY_CASH, 11}}, 5},
    {2613,
     {{KEY_DETAILS1, 2},
      {KEY_DETAILS2, 5},
      {KEY_DETAILS3, 3},
      {KEY_DETAILS4, 4},
      {KEY_DETAILS5, 12},
      {KEY_CASH, 11}},
     6},
};

// Null is a normal result: type 1953, for example, has no row.
const SEventKeys* KeysOf(int type)
{
    for (const SEventKeys& keys : kEventKeys)
        if (keys.type == type)
            return &keys;
    return nullptr;
}

bool KeptByUrlEncoding(unsigned char c)
{
    // `strchr` also finds the terminator, so a zero byte would count as kept; `urlencode` tests
    // for it first.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("~!*()'&?=", c) != nullptr;
}

template <typename... Args>
void Append(std::string& out, const char* format, Args... args)
{
    // Takes one field at a time; `snprintf` cuts it at 127 characters, so a longer field would
    // lose its end.
    char piece[128];
    std::snprintf(piece, sizeof piece, format, args...);
    out += piece;
}

} // namespace

std::string urlencode(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text)
    {
        // The whole form passes through here at once, so "&" and "=" must survive as separators,
        // while "[type]" becomes "%5btype%5d".
        if (c != 0 && KeptByUrlEncoding(c))
        {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Room for "%", two hexadecimal digits and the terminator; the unsigned loop variable
        // keeps the value at ff or below.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%x", c);
        out += escaped;
    }
    return out;
}

void GetDeviceUDID(char* buffer)
{
    (void)buffer;
}

std::string TrackingLog::BuildForm()
{
    // Zeroed here because `GetDeviceUDID` leaves the buffer untouched.
    char udid[64] = {};
    GetDeviceUDID(udid);
    char version[16];
    MP_GetVersion(version, sizeof version);
    std::string form;
    Append(form, "vqid=%s", "00000");
    Append(form, "&udid=%s", udid);
    Append(form, "&ts=%li", static_cast<long>(GetCurrentDate(nullptr)));
    // Counted afresh for each form, since an unacknowledged upload leaves its number behind.
    m_sentCount = 0;
    // Stops at the first zero type, so it relies on the slots after the last event being zero. The
    // form's event index equals the array index, oldest first.
    for (int i = 0; i < MAX_SENT && i < MAX_ENTRIES && m_entries[i][0] != 0; ++i)
    {
        const int* entry = m_entries[i];
        ++m_sentCount;
        Append(form, "&events[%i][type]=%i", i, entry[0]);
        Append(form, "&events[%i][ts]=%li", i, static_cast<long>(entry[1]));
        // The token is the time followed by the last three digits of the type, padded to four:
        // type 2612 at 1700000000 gives "17000000000612".
        Append(form, "&events[%i][token]=%li%04i", i, static_cast<long>(entry[1]), entry[0] % 1000);
        Append(form, "&events[%i][data][client]=%s", i, version);
        // Detail n lies at `entry[1 + n]`, after the type and the time: type 1956 sends
        // `entry[10]` as "details1".
        if (const SEventKeys* keys = KeysOf(entry[0]))
            for (int k = 0; k < keys->count; ++k)
                Append(form, "&events[%i][data][%s]=%i", i, kKeyNames[keys->keys[k].key],
                       entry[1 + keys->keys[k].detail]);
    }
    return form;
}

void TrackingLog::SendData()
{
    const std::string& server = GetTrackingServer();
    // The device reaches the internet while its wireless network is available.
    if (server.empty() || m_entries[0][0] == 0 || !MP_IsWLanEnabled())
        return;
    if (m_count < BATCH_COUNT && GetCurrentDate(nullptr) - m_entries[0][1] < BATCH_AGE_SECONDS)
        return;
    // Building the form also sets `m_sentCount`, which the callback needs to know how many events
    // to remove.
    m_postData = urlencode(BuildForm());
    // The closing slash is the third "/", which bounds the host that `SendPOST` cuts out.
    const std::string url = "http://" + server + "/";
    std::string response;
    const bool answered = SendPOST(url.c_str(), m_postData.c_str(), response);
    TrackingLogCallback(answered ? response.c_str() : nullptr);
}

void TrackingLog::TrackingLogCallback(const char* response)
{
    const char* answer = response ? response : "NULL";
    // Compares the text of the answer, not an HTTP status; "200" followed by a line break would
    // not match.
    if (std::strcmp(answer, "200") != 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "Usage upload not acknowledged (%.16s); %d events kept", answer, m_count);
        return;
    }
    const int sent = m_sentCount < m_count ? m_sentCount : m_count;
    // With 150 held and 100 sent, entries 100 to 149 move to 0 to 49. The ranges may overlap,
    // hence `memmove`.
    std::memmove(m_entries[0], m_entries[sent],
                 sizeof m_entries[0] * static_cast<std::size_t>(m_count - sent));
    // Clears the vacated slots, 50 to 149 in that case; otherwise the next form would run on into
    // stale copies.
    std::memset(m_entries[m_count - sent], 0, sizeof m_entries[0] * static_cast<std::size_t>(sent));
    m_count -= sent;
    m_sentCount = 0;
    // Saved at once so that acknowledged events do not return from the file in the next run.
    SaveLog();
}

bool SendPOST(const char* url, const char* text, std::string& response)
{
    response.clear();
    char host[ZentraHttp::kMaxUrlSize];
    ZT_API_PARSE_DATA(url, host, 2, '/');
    ZentraHttp http(host, "1", nullptr);
    if (!http.sendByPost(url, text))
        return false;
    // The upload blocks its caller, as the main menu waits for it; a server that never answers
    // ends it at the deadline instead of holding the game for ever.
    const int start = ZT_API_GET_TIME();
    while (http.IsInProgress())
    {
        if (ZT_API_GET_TIME() - start > TrackingLog::UPLOAD_DEADLINE_MS)
        {
            http.Cancel();
            vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Usage upload: no answer within %d ms",
                                      TrackingLog::UPLOAD_DEADLINE_MS);
            return false;
        }
        // Drives the exchange forward; the deadline is tested before each step.
        http.UpdateRequest();
    }
    if (http.IsErrorOccurred())
        return false;
    const char* body = http.GetResponse();
    if (body)
        response.assign(body, static_cast<std::size_t>(http.GetResponseLen()));
    // An empty body still counts as an answer; a null one is a failure.
    return body != nullptr;
}
