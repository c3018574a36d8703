#pragma once

#include <map>
#include <string>

/// The process-wide configuration of the online services: the game identifier, the game's version
/// text and the key/value table of service settings. Filled by the server configuration component,
/// read by every web component when it is constructed. Main thread only; not locked.
class ZentraSereverConfig
{
public:
    /// Longest game version text.
    static const int kGameVersionSize = 50;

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

    // Writers, for the server configuration component.

    static void SetPxi(int pxi) { m_webConfig_pxi = pxi; }
    /// Copies at most 49 bytes of the text (null empties it).
    static void SetGameVersion(const char* version);
    /// Enters a pair; an existing key keeps its first value. Null texts are ignored.
    static void AddUrlValue(const char* key, const char* value);
    static void ClearUrlMap() { s_urlMap.clear(); }
    /// Marks the configuration loaded; it stays loaded for the rest of the process.
    static void SetLoadConfig() { s_isLoadConfig = true; }
    /// The whole table, in byte-wise key order.
    static const std::map<std::string, std::string>& GetUrlMap() { return s_urlMap; }

protected:
    static int m_webConfig_pxi;
    static char s_GameVersion[kGameVersionSize];
    static std::map<std::string, std::string> s_urlMap;
    static bool s_isLoadConfig;
    static const char s_emptyUrl[1];
};
