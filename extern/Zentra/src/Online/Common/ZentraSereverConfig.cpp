/*
 * Fetches the services' key/value settings from a configuration server, keeps them in a class-wide
 * table and saves them for later runs. The constructor reads the local file, without which no
 * request address is set; SendGetServerConfig then starts the request, and Update must be called
 * repeatedly to finish it. A good reply fills the table, sets s_isLoadConfig and is written to the
 * cache, while a transport failure or time-out goes through FallBackToCache, which fills the same
 * table from that cache. Both routes need the required keys before the configuration counts as
 * loaded.
 */
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"
#include "extern/Zentra/src/Online/Common/ZentraObserver.h"

#include <cstdio>
#include <cstring>
#include <ctime>

int ZentraSereverConfig::m_webConfig_pxi = 0;
char ZentraSereverConfig::s_GameVersion[ZentraSereverConfig::kGameVersionSize];
std::map<std::string, std::string> ZentraSereverConfig::s_urlMap;
bool ZentraSereverConfig::s_isLoadConfig = false;
const char ZentraSereverConfig::s_emptyUrl[1] = {'\0'};
// No public configuration server is assumed: the default points at this machine, where a
// local server can answer; deployments set their own address with SetConfigServer.
const char* const ZentraSereverConfig::kDefaultConfigServer = "localhost";
const char* const ZentraSereverConfig::kConfigScriptPath = "/ope/ServerConfig.php";
const char* const ZentraSereverConfig::kLocalConfigFile = "oconf.bar";
const char* const ZentraSereverConfig::kCacheFile = "serverConfig.sav";
std::string ZentraSereverConfig::s_configServer = ZentraSereverConfig::kDefaultConfigServer;

namespace
{

const int kConfigRequestId = 1;
// Neither a reply nor the cache sets s_isLoadConfig unless all of these are in the table.
const char* const kRequiredKeys[] = {"ZentraURL", "type", "ZTPHPVerNo"};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads one or two digits followed by `end` (or the text's end when end is 0).
bool readVersionNumber(const char*& p, int& value)
{
    if (!isDigit(p[0]))
        return false;
    value = p[0] - '0';
    ++p;
    // At most two digits are taken. A third one stays at p for the caller to reject: "123.0.0"
    // reads 12 and then meets '3' where VerNumber2Int wants a '.'.
    if (isDigit(p[0]))
    {
        value = value * 10 + (p[0] - '0');
        ++p;
    }
    return true;
}

std::string cacheFileName()
{
    char name[256];
    GetSaveFilePath(name, ZentraSereverConfig::kCacheFile);
    return name;
}

} // namespace

ZentraSereverConfig::ZentraSereverConfig(const char* version, unsigned int pxi) : m_date{0, 0}
{
    SetGameVersion(version);
    GetCurTimeDate(&m_date);
    // Both identifiers must be set before LoadConfig, which takes the file's PXI only while m_pxi
    // is 0. LoadConfig in turn must run before the HTTP client is created, because it sets the two
    // addresses passed to it.
    m_pxi = pxi;
    m_webConfig_pxi = static_cast<int>(pxi);
    LoadConfig();
    // The configuration script takes no scripts' version.
    m_http = new ZentraHttp(m_server_address, nullptr, m_php_address);
    ZT_DEBUG_OUT("ZentraSereverConfig(), Creation");
}

ZentraSereverConfig::~ZentraSereverConfig() = default;

void ZentraSereverConfig::SetConfigServer(const char* hostPort)
{
    s_configServer = hostPort ? hostPort : kDefaultConfigServer;
}

const char* ZentraSereverConfig::GetValue(const char* key)
{
    if (!key)
        return s_emptyUrl;
    // A lookup with find leaves the table unchanged, where operator[] would insert an empty entry
    // and make a missing required key look present.
    auto found = s_urlMap.find(key);
    return found == s_urlMap.end() ? s_emptyUrl : found->second.c_str();
}

void ZentraSereverConfig::SetGameVersion(const char* version)
{
    // strncpy writes no terminator when the text fills its limit, so the buffer is zeroed first
    // and its last byte is never written. A text of 60 bytes keeps its first 49.
    std::memset(s_GameVersion, 0, sizeof(s_GameVersion));
    if (version)
        std::strncpy(s_GameVersion, version, sizeof(s_GameVersion) - 1);
}

void ZentraSereverConfig::AddUrlValue(const char* key, const char* value)
{
    if (!key || !value)
        return;
    // emplace does nothing for a key already in the table, so whichever source enters a key first
    // decides its value.
    s_urlMap.emplace(key, value);
}

bool ZentraSereverConfig::HasRequiredKeys()
{
    // Only presence is tested. The readers of the reply and of the cache skip empty values, so for
    // pairs they entered a present key also has a value.
    for (const char* key : kRequiredKeys)
    {
        if (s_urlMap.find(key) == s_urlMap.end())
            return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> ZentraSereverConfig::ParseConfigText(const char* text,
                                                                                      std::size_t length)
{
    std::vector<std::pair<std::string, std::string>> lines;
    if (!text)
        return lines;
    std::size_t start = 0;
    // Each round handles one line. The last line needs no "\n": end then equals length, start
    // moves beyond it and the loop stops after the line has been used.
    while (start < length)
    {
        std::size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        std::size_t lineEnd = end;
        // An empty line (two "\n" in a row) ends the file; "\r\n" alone does not.
        if (lineEnd == start)
            break;
        // The line is known to be non-empty here, so the index lineEnd - 1 is valid. A line
        // holding just "\r" becomes empty at this point and is skipped below for want of a colon.
        if (text[lineEnd - 1] == '\r')
            --lineEnd;
        std::string line(text + start, lineEnd - start);
        start = end + 1;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        // A text made of blanks alone has no first non-blank, so its whole length is erased.
        // Trailing blanks are kept in both key and value.
        key.erase(0,
                  key.find_first_not_of(' ') == std::string::npos ? key.size() : key.find_first_not_of(' '));
        value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size()
                                                                         : value.find_first_not_of(' '));
        // The cut comes after the blanks are removed, so leading blanks do not count towards the
        // limits.
        key.resize(key.size() < static_cast<std::size_t>(kMaxFileKeyLength) ? key.size() : kMaxFileKeyLength);
        value.resize(value.size() < static_cast<std::size_t>(kMaxFileValueLength) ? value.size()
                                                                                  : kMaxFileValueLength);
        lines.emplace_back(std::move(key), std::move(value));
    }
    return lines;
}

bool ZentraSereverConfig::ReadConfigFile(const char* name,
                                         std::vector<std::pair<std::string, std::string>>& lines)
{
    lines.clear();
    int file = ZT_API_FILE_OPEN(name, "rb");
    if (!file)
        return false;
    long length = ZT_API_FILE_GET_LENGTH(file);
    // An empty file is not an error: nothing is read, the result is true and lines stays empty. A
    // negative length also gives an empty buffer but is reported as a failure below, once the file
    // is closed.
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::size_t got = text.empty() ? 0 : ZT_API_FILE_READ(text.data(), 1, text.size(), file);
    ZT_API_FILE_CLOSE(file);
    // A short read fails as a whole, so a partly read file never supplies settings.
    if (length < 0 || got != text.size())
        return false;
    lines = ParseConfigText(text.data(), text.size());
    return true;
}

int ZentraSereverConfig::LoadConfig()
{
    char name[256];
    GetConfigFilePath(name, kLocalConfigFile);
    ZT_DEBUG_OUT("file path %s", name);
    std::vector<std::pair<std::string, std::string>> lines;
    // Without the file the three addresses keep their previous values, and SendGetServerConfig
    // goes to the cache when m_url is still null.
    if (!ReadConfigFile(name, lines))
    {
        ZT_DEBUG_OUT("[ZentraSereverConfig] load config - %s not found \n", name);
        return 0;
    }
    std::string url = "http://" + s_configServer + kConfigScriptPath;
    // The old copies are freed before they are replaced, so the method can be called again. The
    // strings are owned by this object and released with delete[].
    delete[] m_url;
    delete[] m_server_address;
    delete[] m_php_address;
    m_url = ZT_API_STRNEW(url.c_str());
    m_server_address = ZT_API_STRNEW(s_configServer.c_str());
    m_php_address = ZT_API_STRNEW(kConfigScriptPath);
    for (const auto& line : lines)
    {
        if (line.first != "PXI")
            continue;
        // An identifier given to the constructor wins over the file. With 0 from the constructor,
        // the line "PXI: 1234" sets both m_pxi and the class-wide value to 1234; with 7, both stay
        // 7. Of several such lines the first non-zero one counts.
        if (m_pxi == 0)
            m_pxi = static_cast<unsigned int>(ZT_API_ATOI(line.second.c_str()));
        m_webConfig_pxi = static_cast<int>(m_pxi);
    }
    return 1;
}

bool ZentraSereverConfig::VerNumber2Int(int& out, const char* text)
{
    if (!text)
        return false;
    std::size_t length = std::strlen(text);
    // The shortest accepted form is "1.2.3" with 5 characters, the longest "12.34.56a" with 9.
    if (length < 5 || length > 9)
        return false;
    const char* p = text;
    int numbers[3];
    for (int i = 0; i < 3; ++i)
    {
        if (!readVersionNumber(p, numbers[i]))
            return false;
        if (i < 2)
        {
            if (*p != '.')
                return false;
            ++p;
        }
    }
    int letter = 0;
    if (*p != '\0')
    {
        // The letter must be the last character, so nothing can follow the version, a field
        // separator included. SendGetServerConfig relies on this when it puts the text into its
        // request.
        if (!isLetter(*p) || p[1] != '\0')
            return false;
        letter = *p - 96;
    }
    // Two decimal places per part keep versions in order: "1.2.3b" gives 1000000 + 20000 + 300 + 2
    // = 1020302. This is the first write to out, so a rejected text leaves it unchanged.
    out = numbers[0] * 1000000 + numbers[1] * 10000 + numbers[2] * 100 + letter;
    return true;
}

void ZentraSereverConfig::GetCurTimeDate(GameDate* date)
{
    if (!date)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local;
    std::memset(&local, 0, sizeof(local));
    localtime_r(&now, &local);
    // Both fields are stored as the C library gives them: 1 March 2023 becomes year 123 and day
    // 59.
    date->year = local.tm_year;
    date->day = local.tm_yday;
}

bool ZentraSereverConfig::SendGetServerConfig(int& status)
{
    // The identifier and version are checked before the loaded state, so a bad version text
    // returns -2 even when the configuration is already loaded.
    if (m_pxi == 0)
    {
        ZT_DEBUG_OUT("[GetWebConfig] PXI is zero.\n");
        status = -1;
        return false;
    }
    // The number itself is not used; the conversion serves to check the format.
    int version = 0;
    if (s_GameVersion[0] == '\0' || !VerNumber2Int(version, s_GameVersion))
    {
        ZT_DEBUG_OUT("[GetWebConfig] format of GameVersion is incorrect.\n");
        status = -2;
        return false;
    }
    if (s_isLoadConfig)
    {
        status = 1;
        return true;
    }
    // AddUrlValue keeps the first value of a key, so pairs left by an earlier attempt would
    // otherwise block the new ones.
    s_urlMap.clear();
    status = 0;
    // With identifier 1234 and version "1.2.3" the record is "f|1|i|1234|v|1.2.3|". It is then
    // encoded and sent as the single parameter b.
    char request[kEnvelopeSize];
    // The version text was checked above, so it cannot add fields.
    int length = FormatRequest(request, sizeof(request), "f|%d|i|%d|v|%s|", kConfigRequestId,
                               static_cast<int>(m_pxi), s_GameVersion);
    ZT_DEBUG_OUT("[GetWebConfig] before String2Blob -> buffer = %s\n", length > 0 ? request : "");
    // The request is marked as running before it is sent, so the failure branch below can cancel
    // it through the same path as Update.
    m_inProgress = true;
    m_replyCursor = nullptr;
    m_replyLength = 0;
    char* encoded = SSEncDec_String2Blob(request);
    char envelope[kEnvelopeSize];
    std::snprintf(envelope, sizeof(envelope), "b=%s", encoded ? encoded : "");
    delete[] encoded;
    m_requestId = kConfigRequestId;
    m_sendTime = ZT_API_GET_TIME();
    ZT_DEBUG_OUT("SendByGet %s\n", envelope);
    if (!m_url || !m_http->sendByGetWithNoVer(m_url, envelope))
    {
        // No configuration URL (no "oconf.bar") or a request the client refused: handled like a
        // transport failure, so the cache still serves.
        ZT_DEBUG_OUT("[GetWebConfig] the request could not be sent");
        // The observer is called from inside SendGetServerConfig here, before the caller sees the
        // result. The method still returns true with status 0.
        FallBackToCache(kConfigRequestId, false);
    }
    return true;
}

void ZentraSereverConfig::FallBackToCache(int id, bool timedOut)
{
    // The request is ended before the observer is called, on every path through this method.
    Cancel();
    if (id == kConfigRequestId && loadConfigFromLocal())
    {
        // Settings from the cache count as success, but there is no reply text to pass on. The
        // observer gets null and length 0 and must read the values from the table.
        if (m_observer)
            m_observer->OnRequestSuccess(kConfigRequestId, nullptr, 0);
        return;
    }
    if (!m_observer)
        return;
    if (timedOut)
        m_observer->OnRequestTimeout(id);
    else
        m_observer->OnNetworkError();
}

void ZentraSereverConfig::Update()
{
    if (!m_inProgress || !m_http)
        return;
    m_http->UpdateRequest();
    if (m_http->IsInProgress())
    {
        // The time limit applies to GET requests only. A POST is left to run until the HTTP client
        // itself reports an end.
        if (!m_http->IsSendByPost() && ZT_API_GET_TIME() - m_sendTime > kRequestTimeoutMs)
            FallBackToCache(m_requestId, true);
        return;
    }
    // Cleared before any result is handled, so a request that the observer starts from its
    // callback is not marked as finished afterwards.
    m_inProgress = false;
    if (m_http->IsErrorOccurred())
    {
        FallBackToCache(m_requestId, false);
        return;
    }
    OnUpdateParse();
}

void ZentraSereverConfig::ReadReplyPairs(bool skipConfigured)
{
    std::vector<char> key(kMaxReplyToken + 1);
    std::vector<char> value(kMaxReplyToken + 1);
    for (;;)
    {
        // Tokens are read in pairs until an empty key, which also covers the end of the reply.
        GetNextResponseToken(key.data(), key.size());
        if (key[0] == '\0')
            break;
        // The value is read before the pair is judged, since a skipped pair must still use up both
        // tokens. The tokens "type", "2", "configured", "1" enter only type = 2 when
        // skipConfigured is set.
        GetNextResponseToken(value.data(), value.size());
        if (skipConfigured && std::strcmp(key.data(), "configured") == 0)
            continue;
        if (value[0] == '\0')
            continue;
        AddUrlValue(key.data(), value.data());
    }
}

void ZentraSereverConfig::OnUpdateSuccess(int id)
{
    if (id != kConfigRequestId)
    {
        ZentraWebComponent::OnUpdateSuccess(id);
        return;
    }
    ReadReplyPairs(true);
    // An incomplete reply is reported with code 40. The cache is neither read nor overwritten, and
    // s_isLoadConfig stays false, so a later SendGetServerConfig sends again.
    if (!HasRequiredKeys())
    {
        ZT_DEBUG_OUT("[GetWebConfig] the configuration lacks a required key");
        if (m_observer)
            m_observer->OnRequestFailure(kConfigRequestId, 40);
        return;
    }
    s_isLoadConfig = true;
    // The result is ignored because the table in memory is already usable; a failed save only
    // leaves the cache as it was.
    SaveServerConfig();
    if (m_observer)
        m_observer->OnRequestSuccess(kConfigRequestId, m_replyCursor, ZT_API_STRLEN(m_replyCursor));
}

void ZentraSereverConfig::OnUpdateFailure(int id)
{
    int code = GetNextResponseIntToken();
    // A failure with code 101 still carries pairs, and these enter the table with "configured"
    // included. The configuration does not count as loaded, nothing is saved, and the observer
    // still receives the failure.
    if (id == kConfigRequestId && code == 101)
        ReadReplyPairs(false);
    if (m_observer)
        m_observer->OnRequestFailure(id, code);
}

bool ZentraSereverConfig::SaveServerConfig()
{
    std::string name = cacheFileName();
    // Everything is written under a second name first, so an interrupted write cannot damage the
    // existing cache.
    std::string temporary = name + ".new";
    int file = ZT_API_FILE_OPEN(temporary.c_str(), "wb");
    if (!file)
    {
        ZT_DEBUG_OUT("SaveProfile(), Error creating file %s \n", name.c_str());
        return false;
    }
    bool written = true;
    // The line is taken by value because it is cut and extended here. The text keeps at most 253
    // bytes, which with "\r\n" makes 255.
    auto writeLine = [&](std::string line)
    {
        // Each line holds at most 255 bytes with its "\r\n"; a longer entry is cut.
        if (line.size() > static_cast<std::size_t>(kMaxWrittenLine) - 2)
            line.resize(static_cast<std::size_t>(kMaxWrittenLine) - 2);
        line += "\r\n";
        // After the first failed write the && skips all further writes, and written stays false
        // until the check before the rename.
        written = written && ZT_API_FILE_WRITE(line.data(), 1, line.size(), file) == line.size();
    };
    writeLine(std::string("GameVer: ") + s_GameVersion);
    writeLine("PXI: " + std::to_string(static_cast<int>(m_pxi)));
    writeLine("Date: " + std::to_string(m_date.year) + "-" + std::to_string(m_date.day));
    for (auto entry = s_urlMap.rbegin(); entry != s_urlMap.rend(); ++entry)
    {
        // Each pair is one line of the file: a line break inside would split it or end the file
        // early, so such a pair stays in the live table but is not saved.
        if (entry->first.find_first_of("\r\n") != std::string::npos ||
            entry->second.find_first_of("\r\n") != std::string::npos)
        {
            ZT_DEBUG_OUT("SaveProfile(), a configuration pair with a line break is not saved\n");
            continue;
        }
        writeLine(entry->first + ": " + entry->second);
    }
    ZT_API_FILE_CLOSE(file);
    // The old cache is replaced only by a complete new one.
    if (!written || !ZT_API_FILE_RENAME(temporary.c_str(), name.c_str()))
    {
        ZT_DEBUG_OUT("SaveProfile(), Error writing file %s \n", name.c_str());
        ZT_API_FILE_REMOVE(temporary.c_str());
        return false;
    }
    return true;
}

bool ZentraSereverConfig::loadConfigFromLocal()
{
    // A loaded table is left alone; the cache is not read over it.
    if (s_isLoadConfig)
        return true;
    std::string name = cacheFileName();
    std::vector<std::pair<std::string, std::string>> lines;
    if (!ReadConfigFile(name.c_str(), lines))
    {
        ZT_DEBUG_OUT("[ZentraSereverConfig] loadConfigFromLocal - %s not found \n", name.c_str());
        return false;
    }
    for (const auto& line : lines)
    {
        // PXI and Date describe the file and are not settings. GameVer is not skipped and enters
        // the table like any other pair.
        if (line.first == "PXI" || line.first == "Date" || line.second.empty())
            continue;
        // The table is not cleared first, so pairs already present win over those of the cache.
        AddUrlValue(line.first.c_str(), line.second.c_str());
    }
    // When a required key is missing the pairs just read stay in the table, but the result is
    // false and the caller reports the original failure.
    if (!HasRequiredKeys())
        return false;
    s_isLoadConfig = true;
    return true;
}
