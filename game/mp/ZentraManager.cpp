#include "game/mp/ZentraManager.h"

#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/CServerConfig.h"
#include "game/mp/MpShellServices.h"

#include <cstring>
#include <string>
#include <vector>

ZentraManager* ZentraManager::Singleton = nullptr;

namespace
{

const char* const kProfileName = "profile.sav";
const unsigned char kLineFeed = 0x0A;

// Copies bytes [from, to) into the credential buffer, at most kCredentialSize - 1 of them.
void copyCredential(const std::vector<unsigned char>& data, std::size_t from, std::size_t to, char* out)
{
    std::memset(out, 0, ZentraManager::kCredentialSize);
    std::size_t count = to > from ? to - from : 0;
    if (count > ZentraManager::kCredentialSize - 1)
        count = ZentraManager::kCredentialSize - 1;
    if (count > 0)
        std::memcpy(out, data.data() + from, count);
}

std::size_t findLineFeed(const std::vector<unsigned char>& data, std::size_t from)
{
    while (from < data.size() && data[from] != kLineFeed)
        ++from;
    return from;
}

} // namespace

ZentraManager::ZentraManager()
{
    Singleton = this;
    CAndroidSocket::Startup();
    m_available = false;
    m_serverConfig = new CServerConfig();
    m_serverConfig->Configure();
}

ZentraManager::~ZentraManager()
{
    // A profile with no user name holds nothing a new start would use: it is written only to
    // replace one that exists, so that merely opening the login form leaves no file behind.
    if (m_profileInMemory && (m_userName[0] != '\0' || ProfileExists()))
        SaveProfile();
    delete m_serverConfig;
    m_serverConfig = nullptr;
    delete m_live;
    m_live = nullptr;
    delete m_online;
    m_online = nullptr;
    delete m_lobby;
    m_lobby = nullptr;
    CAndroidSocket::Clearup();
    if (Singleton == this)
        Singleton = nullptr;
}

void ZentraManager::Update()
{
    if (m_serverConfig)
    {
        m_serverConfig->Update();
        if (m_serverConfig->m_state == CServerConfig::STATE_CONFIGURED)
        {
            Init();
            m_available = true;
            delete m_serverConfig;
            m_serverConfig = nullptr;
        }
    }
    if (m_live)
        m_live->Update();
    if (m_online)
        m_online->Update();
    if (m_lobby)
        m_lobby->Update();
}

bool ZentraManager::IsAvailable()
{
    if (!m_serverConfig)
        return m_available;
    switch (m_serverConfig->m_state)
    {
    case CServerConfig::STATE_CONFIGURED:
        return true;
    case CServerConfig::STATE_PENDING:
        return m_available;
    default:
        break;
    }
    // Only a request that ended without an error code is repeated; network errors, time-outs and
    // the server's refusals wait for the sign-in screen to clear the code.
    if (m_serverConfig->m_errorID == 0 || m_serverConfig->m_errorID == -1)
        return m_serverConfig->Configure();
    return m_available;
}

bool ZentraManager::IsLessThanMinVersion() const
{
    return m_serverConfig && m_serverConfig->m_state == CServerConfig::STATE_IDLE &&
           m_serverConfig->m_errorID == CServerConfig::kErrorVersionTooOld;
}

const char* ZentraManager::GetGameVersion()
{
    return ZentraSereverConfig::GetGameVersion();
}

const char* ZentraManager::GetGameMinVersion()
{
    return ZentraSereverConfig::GetGameMinVersion();
}

const char* ZentraManager::GetGameLatestVersion()
{
    return ZentraSereverConfig::GetGameLatestVersion();
}

bool ZentraManager::Init()
{
    if (!m_live)
        m_live = new CQVLive();
    m_live->SetOnlineState(CQVLive::LIVE_LOGIN, CQVLive::LIVE_NONE);
    return LoadProfile();
}

bool ZentraManager::ProfileExists()
{
    char path[256];
    MP_GetSaveFilePath(path, sizeof path, kProfileName);
    int file = ZT_API_FILE_OPEN(path, "rb");
    if (file == 0)
        return false;
    ZT_API_FILE_CLOSE(file);
    return true;
}

bool ZentraManager::SaveProfile()
{
    char path[256];
    MP_GetSaveFilePath(path, sizeof path, kProfileName);
    const std::string temporary = std::string(path) + ".new";
    int file = ZT_API_FILE_OPEN(temporary.c_str(), "wb+");
    if (file == 0)
    {
        ZT_DEBUG_OUT("SaveProfile(), Error creating file %s \n", kProfileName);
        return false;
    }
    // The password is never written: a remembered one lives in memory for the run.
    std::size_t nameLength = std::strlen(m_userName);
    bool written = ZT_API_FILE_WRITE(m_userName, 1, nameLength, file) == nameLength &&
                   ZT_API_FILE_WRITE(&kLineFeed, 1, 1, file) == 1;
    ZT_API_FILE_CLOSE(file);
    if (!written || !ZT_API_FILE_RENAME(temporary.c_str(), path))
    {
        ZT_DEBUG_OUT("SaveProfile(), Error writing file %s \n", kProfileName);
        ZT_API_FILE_REMOVE(temporary.c_str());
        return false;
    }
    m_profileInMemory = true;
    return true;
}

bool ZentraManager::LoadProfile()
{
    char path[256];
    MP_GetSaveFilePath(path, sizeof path, kProfileName);
    char previousName[kCredentialSize];
    std::memcpy(previousName, m_userName, sizeof previousName);
    int file = ZT_API_FILE_OPEN(path, "rb");
    std::memset(m_userName, 0, sizeof m_userName);
    m_profileInMemory = true;
    if (file == 0)
    {
        std::memset(m_password, 0, sizeof m_password);
        ZT_DEBUG_OUT("LoadProfile(), File %s not found \n", kProfileName);
        return false;
    }
    long fileLength = ZT_API_FILE_GET_LENGTH(file);
    std::size_t length = fileLength > 0 ? static_cast<std::size_t>(fileLength) : 0;
    if (length > static_cast<std::size_t>(kMaxProfileBytes))
    {
        ZT_DEBUG_OUT("LoadProfile(), File %s too long, only its start is read \n", kProfileName);
        length = kMaxProfileBytes;
    }
    std::vector<unsigned char> data(length);
    if (length > 0)
        data.resize(ZT_API_FILE_READ(data.data(), 1, length, file));
    ZT_API_FILE_CLOSE(file);

    std::size_t nameEnd = findLineFeed(data, 0);
    copyCredential(data, 0, nameEnd, m_userName);
    char storedPassword[kCredentialSize] = {};
    if (nameEnd < data.size())
        copyCredential(data, nameEnd + 1, findLineFeed(data, nameEnd + 1), storedPassword);

    if (storedPassword[0] != '\0')
    {
        // A profile of an older version kept the password on disk: it is taken as remembered this
        // once and the profile is written again without it.
        std::memcpy(m_password, storedPassword, sizeof m_password);
        m_rememberPassword = true;
        SaveProfile();
    }
    else if (!m_rememberPassword || m_password[0] == '\0' || std::strcmp(previousName, m_userName) != 0)
    {
        std::memset(m_password, 0, sizeof m_password);
        m_rememberPassword = false;
    }
    std::memset(storedPassword, 0, sizeof storedPassword);
    return true;
}

ZentraLeaderBoard* ZentraManager::GetLeaderBoard() const
{
    return m_online != nullptr ? m_online->m_leaderBoard : nullptr;
}
