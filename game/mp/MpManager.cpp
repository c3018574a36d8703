#include "game/mp/MpManager.h"

#include "game/mp/MpPlayer.h"

MpManager* MpManager::Singleton = nullptr;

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

vitrel::core::vector3d<float> MpManager::GetNextRenderPosition(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_players.size()) || !m_players[index])
        return vitrel::core::vector3d<float>();
    const MpPlayer& player = *m_players[index];
    if (player.m_receivedPositions.empty())
        return player.m_lastKnownPosition;
    return MpPlayer::GetPositionInTime(player.m_receivedPositions, player.m_renderTime);
}

void MpManager::MP_AddReloadWeaponMessage(int)
{
    // Messages go out through the match's transport, which this form never creates: no match is
    // there to be told.
}
