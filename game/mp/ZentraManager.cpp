/*
 * Brings the online service up and keeps it running through repeated Update calls. The server
 * configuration is requested first; when it is configured, Update runs Init, which makes the live
 * object and loads the saved profile, and then deletes the configuration. A null m_serverConfig
 * therefore means that this stage is over. The profile file holds the user name, a line feed and,
 * if it is to be remembered, the password.
 */
#include "game/mp/ZentraManager.h"

#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/CServerConfig.h"
#include "game/mp/MpShellServices.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

ZentraManager* ZentraManager::Singleton = nullptr;

namespace
{

const char* const kProfileName = "profile.sav";
const unsigned char kLineFeed = 0x0A;

// Copies bytes from `from` up to a line feed, the end of the data or kProfileTextBytes bytes into
// the credential buffer; the number of bytes copied.
std::size_t readProfileText(const std::vector<unsigned char>& data, std::size_t from, char* out)
{
    // The zero fill ends the text as long as kProfileTextBytes is smaller than kCredentialSize,
    // which is also the room that out must have. A start past the end of the data gives an empty
    // text.
    std::memset(out, 0, ZentraManager::kCredentialSize);
    std::size_t count = 0;
    while (from + count < data.size() && data[from + count] != kLineFeed &&
           count < static_cast<std::size_t>(ZentraManager::kProfileTextBytes))
    {
        out[count] = static_cast<char>(data[from + count]);
        ++count;
    }
    return count;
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
    delete m_serverConfig;
    m_serverConfig = nullptr;
    delete m_live;
    m_live = nullptr;
    delete m_online;
    m_online = nullptr;
    delete m_lobby;
    m_lobby = nullptr;
    // Comes after the deletes, as the constructor started the sockets before making the
    // configuration.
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
            // The result is ignored, so a missing profile does not hold the service back. Once the
            // configuration is gone IsAvailable answers from m_available alone.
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

// Asking can start a new configuration request, so this is more than a getter. It can also return
// true before Update has run Init, when the profile has not been loaded yet.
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

bool ZentraManager::SaveProfile()
{
    char path[256];
    MP_GetSaveFilePath(path, sizeof path, kProfileName);
    // The profile is written beside the old one and renamed over it at the end, so a failed write
    // leaves the old profile in place.
    const std::string temporary = std::string(path) + ".new";
    // The profile may hold the password: the new file is made readable by its owner only. A
    // leftover of a failed write would keep its own mode, so it goes first.
    ZT_API_FILE_REMOVE(temporary.c_str());
    // The mask belongs to the whole process, so it is put back right after the open; 077 strips
    // all group and other permissions.
    const mode_t previousMask = umask(077);
    int file = ZT_API_FILE_OPEN(temporary.c_str(), "wb+");
    umask(previousMask);
    if (file == 0)
    {
        ZT_DEBUG_OUT("SaveProfile(), Error creating file %s \n", kProfileName);
        return false;
    }
    const std::size_t nameLength = std::strlen(m_userName);
    // With length 0 the file ends at the line feed, and LoadProfile then takes the password as not
    // remembered.
    const std::size_t passwordLength = m_rememberPassword ? std::strlen(m_password) : 0;
    bool written = ZT_API_FILE_WRITE(m_userName, 1, nameLength, file) == nameLength &&
                   ZT_API_FILE_WRITE(&kLineFeed, 1, 1, file) == 1 &&
                   ZT_API_FILE_WRITE(m_password, 1, passwordLength, file) == passwordLength;
    ZT_API_FILE_CLOSE(file);
    if (!written || !ZT_API_FILE_RENAME(temporary.c_str(), path))
    {
        ZT_DEBUG_OUT("SaveProfile(), Error writing file %s \n", kProfileName);
        ZT_API_FILE_REMOVE(temporary.c_str());
        return false;
    }
    return true;
}

bool ZentraManager::LoadProfile()
{
    char path[256];
    MP_GetSaveFilePath(path, sizeof path, kProfileName);
    int file = ZT_API_FILE_OPEN(path, "rb");
    // The credentials are cleared even when there is no file; m_rememberPassword keeps its value
    // in that case.
    std::memset(m_userName, 0, sizeof m_userName);
    std::memset(m_password, 0, sizeof m_password);
    if (file == 0)
    {
        ZT_DEBUG_OUT("LoadProfile(), File %s not found \n", kProfileName);
        return false;
    }
    long fileLength = ZT_API_FILE_GET_LENGTH(file);
    std::size_t length = fileLength > 0 ? static_cast<std::size_t>(fileLength) : 0;
    if (length > static_cast<std::size_t>(kMaxProfileBytes))
        length = kMaxProfileBytes;
    std::vector<unsigned char> data(length);
    // Shrinks the data to the bytes really read, so that zeros left by a short read are not taken
    // for text.
    if (length > 0)
        data.resize(ZT_API_FILE_READ(data.data(), 1, length, file));
    ZT_API_FILE_CLOSE(file);

    // A name cut at 31 bytes skips the byte after it, as a line feed would be.
    const std::size_t nameLength = readProfileText(data, 0, m_userName);
    // For "ann", a line feed and "pw", nameLength is 3, so the password starts at byte 4 and is 2
    // bytes long.
    const std::size_t passwordLength = readProfileText(data, nameLength + 1, m_password);
    m_rememberPassword = passwordLength > 0;
    std::fill(data.begin(), data.end(), 0);
    return true;
}

ZentraLeaderBoard* ZentraManager::GetLeaderBoard() const
{
    // The board is reached through m_online, so there is none before that object exists, and
    // callers must expect null.
    return m_online != nullptr ? m_online->m_leaderBoard : nullptr;
}
