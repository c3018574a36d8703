#include "game/mp/MpManager.h"

#include "game/mp/Comms.h"
#include "game/mp/MpPlayer.h"

#include <cstring>

MpManager* MpManager::Singleton = nullptr;
bool (*MpManager::s_isMenuBackgroundLevel)() = nullptr;

const int MpManager::PLAYER_LEVEL_REQUIREMENT[PLAYER_LEVELS_NUM] = {
    80,     200,    400,    600,    800,    1100,   1400,   1700,   2000,   2400,   2800,   3200,
    3600,   4000,   5600,   7200,   9200,   11200,  11800,  12400,  13400,  14400,  15800,  17200,
    19000,  20800,  23400,  26000,  27200,  28400,  30000,  31600,  33600,  35600,  38400,  41200,
    44400,  47600,  49400,  51200,  53400,  55600,  58200,  60800,  64200,  67600,  71800,  76000,
    78600,  81200,  85000,  88800,  93800,  98800,  105200, 111600, 124400, 137200, 150000, 169200,
    188400, 198000, 226800, 255600, 298800, 342000, 363600, 428400, 493200, 558000, 655200};

MpManager::MpManager()
{
    Singleton = this;
}

MpManager::~MpManager()
{
    delete m_comms;
    if (Singleton == this)
        Singleton = nullptr;
}

int MpManager::MP_GetPlayerLevel(int experience)
{
    int level = 1;
    for (int threshold : PLAYER_LEVEL_REQUIREMENT)
        if (threshold <= experience)
            ++level;
    return level;
}

MpPlayer* MpManager::GetMpPlayer(const CGameObject* object) const
{
    if (object == nullptr)
        return nullptr;
    for (MpPlayer* player : m_players)
    {
        if (player != nullptr && player->m_object == object)
            return player;
    }
    return nullptr;
}

MpPlayer* MpManager::GetLocalMpPlayer() const
{
    if (m_localPlayerIndex < 0 || m_localPlayerIndex >= static_cast<int>(m_players.size()))
        return nullptr;
    return m_players[m_localPlayerIndex];
}

bool MpManager::IsMultiplayerGame() const
{
    return m_comms != nullptr && !(s_isMenuBackgroundLevel && s_isMenuBackgroundLevel());
}

bool MpManager::IsServer() const
{
    return m_comms != nullptr && m_comms->IsServer();
}

bool MpManager::IsLocal() const
{
    return m_comms != nullptr && m_comms->IsLocal();
}

void MpManager::SetComms(Comms* comms)
{
    if (comms == m_comms)
        return;
    delete m_comms;
    m_comms = comms;
}

void MpManager::MP_EndCommunication()
{
    delete m_comms;
    m_comms = nullptr;
}

void MpManager::MP_ResetGameDetails()
{
    m_localPlayerIndex = -1;
    m_map = -1;
    m_gameType = 0;
    m_timeLimit = 0;
    m_scoreLimit = 0;
    m_maxPlayers = -1;
    m_aimAssist = 1;
    m_friendlyFire = false;
    m_teamScore[0] = m_teamScore[1] = 0;
    m_bEndOfGame = false;
    m_clockOffset = 0;
    m_matchStartTime = 0;
    for (PlayerDetails& slot : m_playerDetails)
    {
        slot.state = 0;
        std::memset(slot.nickname, 0, sizeof slot.nickname);
        slot.device = -1;
        slot.ping = 255;
        slot.playerId = -1;
        slot.team = -1;
        slot.reserved = -1;
    }
}
