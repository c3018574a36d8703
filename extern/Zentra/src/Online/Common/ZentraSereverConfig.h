#pragma once

#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

/// A date as the configuration cache stores it: the year counted from 1900 and the day of the year
/// (0 = 1 January), from the local calendar.
struct GameDate
{
    int year;
    int day;
};

/// The server configuration component and the process-wide configuration of the online services.
///
/// The class-wide part is the game identifier, the game's version text and the key/value table of
/// service settings, read by every web component when it is constructed. An instance fetches the
/// table once per run from the configuration server (request 1, by GET without the scripts'
/// version), caches it in the save folder as "serverConfig.sav" and falls back to that cache when
/// the server fails or does not answer within 18000 ms. It takes the game identifier from the data
/// folder's "oconf.bar". Main thread only; nothing is locked.
class ZentraSereverConfig : public ZentraWebComponent
{
public:
    /// Longest game version text.
    static const int kGameVersionSize = 50;
    /// Longest key and value of a configuration file line.
    static const int kMaxFileKeyLength = 31;
    static const int kMaxFileValueLength = 255;
    /// Longest line written to the cache, its "\r\n" included.
    static const int kMaxWrittenLine = 255;
    /// Longest reply token.
    static const int kMaxReplyToken = 4095;
    /// The configuration server used unless SetConfigServer names another.
    static const char* const kDefaultConfigServer;
    /// The configuration script on the configuration server.
    static const char* const kConfigScriptPath;
    static const char* const kLocalConfigFile;
    static const char* const kCacheFile;

    /// Copies the version text (null leaves it empty) and the game identifier (0: taken from
    /// "oconf.bar"), notes today's date, reads "oconf.bar" and creates the HTTP client for the
    /// configuration URL.
    ZentraSereverConfig(const char* version, unsigned int pxi);
    ~ZentraSereverConfig() override;

    /// Starts request 1. status: 0 sent, 1 already loaded (nothing sent), -1 no game identifier,
    /// -2 malformed version text. Returns true for 0 and 1.
    bool SendGetServerConfig(int& status);
    /// Polls the request; on a transport error or the time-out falls back to the cache.
    void Update() override;
    void OnUpdateSuccess(int id) override;
    void OnUpdateFailure(int id) override;
    /// Reads "oconf.bar": the configuration URL and, when the component's identifier is 0, the
    /// game identifier. Returns 0 when the file cannot be opened.
    int LoadConfig() override;

    /// Writes "serverConfig.sav" (a new file renamed over the old one). False when it fails.
    bool SaveServerConfig();
    /// Fills the table from "serverConfig.sav"; true when the three required keys are then present.
    bool loadConfigFromLocal();

    /// Accepts "a.b.c" and "a.b.cL" with one- or two-digit numbers and one letter; out becomes
    /// a * 1000000 + b * 10000 + c * 100 + (letter - 96). Other texts return false, out unchanged.
    static bool VerNumber2Int(int& out, const char* text);
    /// Today's local date.
    static void GetCurTimeDate(GameDate* date);

    /// Names the configuration server as "host" or "host:port" (null restores the default). Read
    /// when an instance is constructed. The game keeps the default; tests name a server on
    /// loopback so that the configuration comes from a local peer, not the real network.
    static void SetConfigServer(const char* hostPort);
    static const char* GetConfigServer() { return s_configServer.c_str(); }

    /// The key and value lines of a configuration file text, by the file rules: lines end at "\n"
    /// with one "\r" removed, reading stops at the first empty line before that removal; the key is
    /// the text before the first ":", the value the rest; leading blanks are removed from both. A
    /// line without ":" is skipped; keys and values are cut to 31 and 255 bytes.
    static std::vector<std::pair<std::string, std::string>> ParseConfigText(const char* text,
                                                                            std::size_t length);
    /// Reads the named file (opened through ZT_API_FILE_OPEN) by the same rules. False when the file
    /// cannot be opened or read.
    static bool ReadConfigFile(const char* name, std::vector<std::pair<std::string, std::string>>& lines);

    const GameDate& GetDate() const { return m_date; }

    /// The value of the key (exact, case-sensitive), valid until the table changes; the empty text
    /// when the key is absent.
    static const char* GetValue(const char* key);

    static const char* GetZentraURL() { return GetValue("ZentraURL"); }
    static const char* GetPhpVer() { return GetValue("ZTPHPVerNo"); }
    static const char* GetwebURLType() { return GetValue("type"); }
    static const char* GetGameMinVersion() { return GetValue("min"); }
    static const char* GetGameLatestVersion() { return GetValue("latest"); }
    static const char* GetChatServer() { return GetValue("ChatServer"); }
    static const char* GetChatDomain() { return GetValue("ChatDomain"); }
    static const char* GetChatRoomDomain() { return GetValue("ChatRoomDomain"); }
    static const char* GetZentraMPURL() { return GetValue("ZentraMPURL"); }
    static const char* GetZentraDWURL() { return GetValue("ZentraDWURL"); }
    static const char* GetExtraData() { return GetValue("extra_data"); }

    static int GetPxi() { return m_webConfig_pxi; }
    static const char* GetGameVersion() { return s_GameVersion; }
    static bool IsLoadConfig() { return s_isLoadConfig; }

    // Writers, for the server configuration component. Tests stand in for its fetch with them, so
    // that the other online services talk to a local server with a known game identifier.

    static void SetPxi(int pxi) { m_webConfig_pxi = pxi; }
    /// Copies at most 49 bytes of the text (null empties it).
    static void SetGameVersion(const char* version);
    /// Enters a pair; an existing key keeps its first value. Null texts are ignored.
    static void AddUrlValue(const char* key, const char* value);
    static void ClearUrlMap() { s_urlMap.clear(); }
    /// The whole table, in byte-wise key order.
    static const std::map<std::string, std::string>& GetUrlMap() { return s_urlMap; }
    /// Forgets the loaded state, for tests that run several start-ups in one process.
    static void ResetLoadConfigForTest() { s_isLoadConfig = false; }

protected:
    static int m_webConfig_pxi;
    static char s_GameVersion[kGameVersionSize];
    static std::map<std::string, std::string> s_urlMap;
    static bool s_isLoadConfig;
    static const char s_emptyUrl[1];
    static std::string s_configServer;

private:
    /// Reads the reply's key and value pairs into the table; "configured" is skipped when asked.
    void ReadReplyPairs(bool skipConfigured);
    /// After a transport error or the time-out: the cache, else the given failure.
    void FallBackToCache(int id, bool timedOut);
    static bool HasRequiredKeys();

    GameDate m_date;
};
