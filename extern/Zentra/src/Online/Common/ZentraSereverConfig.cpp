#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"

#include <cstring>

int ZentraSereverConfig::m_webConfig_pxi = 0;
char ZentraSereverConfig::s_GameVersion[ZentraSereverConfig::kGameVersionSize];
std::map<std::string, std::string> ZentraSereverConfig::s_urlMap;
bool ZentraSereverConfig::s_isLoadConfig = false;
const char ZentraSereverConfig::s_emptyUrl[1] = {'\0'};

const char* ZentraSereverConfig::GetValue(const char* key)
{
    if (!key)
        return s_emptyUrl;
    auto found = s_urlMap.find(key);
    return found == s_urlMap.end() ? s_emptyUrl : found->second.c_str();
}

void ZentraSereverConfig::SetGameVersion(const char* version)
{
    std::memset(s_GameVersion, 0, sizeof(s_GameVersion));
    if (version)
        std::strncpy(s_GameVersion, version, sizeof(s_GameVersion) - 1);
}

void ZentraSereverConfig::AddUrlValue(const char* key, const char* value)
{
    if (!key || !value)
        return;
    s_urlMap.emplace(key, value);
}
