#include "game/mp/ZentraManager.h"

#include "extern/Zentra/src/Online/Common/Porting.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/MpShellServices.h"

#include <cstring>

ZentraManager* ZentraManager::Singleton = nullptr;

namespace
{

// Each credential is read up to a line feed, the end of the data or this many bytes.
const int kCredentialBytes = 31;

// Copies from `from` up to a line feed, the end or kCredentialBytes bytes; returns the count.
int readCredential(const unsigned char* data, int length, int from, char* out)
{
    int count = 0;
    while (from + count < length && count < kCredentialBytes && data[from + count] != 0x0A)
    {
        out[count] = static_cast<char>(data[from + count]);
        ++count;
    }
    out[count] = '\0';
    return count;
}

} // namespace

ZentraManager::ZentraManager()
{
    Singleton = this;
}

ZentraManager::~ZentraManager()
{
    delete m_live;
    m_live = nullptr;
    delete m_lobby;
    m_lobby = nullptr;
    delete m_online;
    m_online = nullptr;
    if (Singleton == this)
        Singleton = nullptr;
}

bool ZentraManager::LoadProfile()
{
    char path[256];
    MP_GetSaveFilePath(path, sizeof path, "profile.sav");
    int file = ZT_API_FILE_OPEN(path, "rb");
    std::memset(m_userName, 0, 32);
    std::memset(m_password, 0, 32);
    if (file == 0)
    {
        ZT_DEBUG_OUT("LoadProfile(), File %s not found \n", "profile.sav");
        return false;
    }
    // Only the first 2 * 31 + 1 bytes can reach either credential.
    unsigned char data[2 * kCredentialBytes + 1];
    long fileLength = ZT_API_FILE_GET_LENGTH(file);
    int length =
        fileLength <= 0
            ? 0
            : static_cast<int>(fileLength < static_cast<long>(sizeof data) ? fileLength : sizeof data);
    length = static_cast<int>(ZT_API_FILE_READ(data, 1, length, file));
    ZT_API_FILE_CLOSE(file);
    int nameLength = readCredential(data, length, 0, m_userName);
    readCredential(data, length, nameLength + 1, m_password);
    m_rememberPassword = m_password[0] != '\0';
    return true;
}

ZentraLeaderBoard* ZentraManager::GetLeaderBoard() const
{
    return m_online != nullptr ? m_online->m_leaderBoard : nullptr;
}
