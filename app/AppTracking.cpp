#include "app/AppTracking.h"

#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/MpProfile.h"

int APP_TrackedPlayerLevel()
{
    // The online leaderboard's experience takes this place online once the leaderboard client
    // reports it; until then every match reads the profile's.
    const int experience = MpProfile::Singleton ? MpProfile::Singleton->m_iExperience : 0;
    return MpManager::MP_GetPlayerLevel(experience);
}

void APP_TrackLevelEvent(int type, int d1, int d2, int d3, int d12)
{
    TrackingLog* log = TrackingLog::Singleton;
    if (!log)
        return;
    const CTrophyManager* trophies =
        CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
    const int* stats = trophies ? trophies->GetLevelStatistics() : nullptr;
    const int kills = stats ? stats[CTrophyManager::STAT_KILLS] : -1;
    const int money = stats ? stats[CTrophyManager::STAT_MONEY] : -1;
    log->AddEntry(type, d1, d2, d3, kills, APP_TrackedPlayerLevel(), -1, -1, -1, -1, -1, money, d12);
}
