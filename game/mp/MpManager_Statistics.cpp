#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/Comms.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/IShopServices.h"

bool MpManager::MP_IsLocalPlayerWinner() const
{
    const MpPlayer* local = GetLocalMpPlayer();
    if (local == nullptr)
        return false;
    if (IsTeamGame())
    {
        const int own = local->m_team == 2 ? m_teamScore[1] : m_teamScore[0];
        const int other = local->m_team == 2 ? m_teamScore[0] : m_teamScore[1];
        return own > other;
    }
    // A tie with the best counts for the local player.
    for (const MpPlayer* player : m_players)
    {
        if (player != nullptr && player != local && player->m_kills > local->m_kills)
            return false;
    }
    return true;
}

void MpManager::MP_UpdatePlayerStatistics()
{
    const MpPlayer* local = GetLocalMpPlayer();
    if (local == nullptr)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "MpManager: MP_UpdatePlayerStatistics without a local player %d",
                                  m_localPlayerIndex);
        m_bStatisticsRecorded = true;
        return;
    }
    const bool won = m_bMatchEndedNormally && MP_IsLocalPlayerWinner();
    // Online the leaderboard's totals plus this match become the profile's; signed out (or
    // offline) the profile adds this match to its own totals.
    if (!(IsOnline() && MP_RecordOnlineMatch(won, *local)))
        if (IShopServices* shop = IShopServices::Get())
            shop->RecordMpMatch(won, m_gameType, local->m_experience, local->m_kills, local->m_deaths,
                                m_bMatchEndedNormally);
    m_bStatisticsRecorded = true;
}
