// The events through which game code reports play to the achievements.
#include "game/combat/CBulletTime.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopShellServices.h"
#include "game/ui/Menus.h"

#include <utility>
#include <vector>

namespace
{

const int kSpLevelWonEvent = 1949;
const int kSpKillEvent = 1951;
const int kMpKillEvent = 1952;
// The level index whose interrogation has its own achievement and which the headshot and pistol
// achievements leave out.
const int kInterrogationLevel = 3;

bool IsAllowedPistol(int weaponId)
{
    // A weapon missing from this list clears the pistols-only flag as soon as it makes a kill.
    for (int id : {9118, 9053, 9102, 9155, 5025, 9154, 9156})
        if (weaponId == id)
            return true;
    return false;
}

bool BulletTimeActive()
{
    return CBulletTime::Singleton && CBulletTime::Singleton->IsActive();
}

int CurrentLevel()
{
    // Without a progress record the level is -1. That differs from kInterrogationLevel, so checks
    // that exclude that level treat it like any other.
    return CGameProgress::Singleton ? CGameProgress::Singleton->m_iCurrentLevel : -1;
}

const MpPlayer* LocalMatchPlayer()
{
    return MpManager::Singleton ? MpManager::Singleton->GetLocalMpPlayer() : nullptr;
}

} // namespace

void CTrophyManager::OnSpKill(bool headshot, bool typeSixDamage, int weaponId)
{
    // The counter stops once achievement 0 is unlocked. Using >= instead of == means that a count
    // loaded already past the mark still unlocks at the next such kill.
    if (typeSixDamage && !IsTrophyUnlocked(0))
        UnlockIf(++m_iType6Kills >= 10, 0);
    if (headshot && !IsTrophyUnlocked(1))
        UnlockIf(++m_iHeadshotKills >= 50, 1);
    // One counter serves both achievements, so the gate is the higher one: after the third kill
    // unlocks 4, counting must go on to reach 5 at the fifth. OnBulletTimeStart zeroes it, so the
    // kills must fall within a single bullet time.
    if (BulletTimeActive() && !IsTrophyUnlocked(5))
    {
        ++m_iBulletTimeKills;
        UnlockIf(m_iBulletTimeKills >= 3, 4);
        UnlockIf(m_iBulletTimeKills >= 5, 5);
    }
    if (!IsAllowedPistol(weaponId) && !IsTrophyUnlocked(7))
        m_bPistolsOnly = false;
    // Statistics are raised outside the lock tests, because OnSpLevelSuccess compares headshots
    // with kills and needs both complete.
    ++m_levelStats[STAT_KILLS];
    if (headshot)
        ++m_levelStats[STAT_HEADSHOTS];
    RecordEvent(kSpKillEvent, {{1, CurrentLevel()}, {5, PlayerLevel()}});
}

void CTrophyManager::OnHit()
{
    ++m_levelStats[STAT_HITS];
}

void CTrophyManager::OnFire()
{
    ++m_levelStats[STAT_SHOTS];
}

void CTrophyManager::OnFirePerPellet()
{
    ++m_levelStats[STAT_PELLETS];
}

void CTrophyManager::OnBulletTimeStart()
{
    // Both counters restart here, so dodges and kills do not add up across separate bullet times.
    m_iDodgedInBulletTime = 0;
    m_iBulletTimeKills = 0;
    m_iBulletTimeStart = SHOP_GetGameClock();
}

void CTrophyManager::OnBulletTimeEnd()
{
    // Relies on OnBulletTimeStart having stored the clock for this bullet time. A start at 1000
    // and an end at 4500 add 3500 ms, and several bullet times in a level accumulate.
    m_levelStats[STAT_BULLET_TIME_MS] += SHOP_GetGameClock() - m_iBulletTimeStart;
}

void CTrophyManager::OnDodgeBullet()
{
    // Ten dodges are needed without a bullet hit in between, since OnBulletDamage returns the
    // count to 0.
    if (BulletTimeActive() && !IsTrophyUnlocked(3))
        UnlockIf(++m_iDodgedInBulletTime >= 10, 3);
}

void CTrophyManager::OnBulletDamage()
{
    m_iDodgedInBulletTime = 0;
}

void CTrophyManager::OnObjectDestroyed()
{
    // The count covers one level: OnSpLevelStart zeroes it and LoadCheckpoint restores the saved
    // one. The 21st object unlocks the achievement.
    if (!IsTrophyUnlocked(6))
        UnlockIf(++m_iObjectsDestroyed >= 21, 6);
}

void CTrophyManager::OnAmmoPickup(int count)
{
    // Strictly more than 1000 is required; a count of exactly 1000 does not unlock.
    UnlockIf(count > 1000, 12);
}

void CTrophyManager::OnWeaponPickup(int weaponId)
{
    const bool listed = weaponId == 9180 || weaponId == 9175 || weaponId == 9061 || weaponId == 9183;
    const bool multiplayer = MpManager::InMultiplayerGame();
    UnlockIf(listed && !multiplayer, 13);
}

void CTrophyManager::OnInterrogationStart()
{
    m_bInterrogationClean = true;
}

void CTrophyManager::OnInterrogationMistake()
{
    // The two flags have different spans. m_bInterrogationClean is set anew by each
    // OnInterrogationStart, while m_bLevel3Clean is set only at level start and is also cleared by
    // a failure.
    if (!IsTrophyUnlocked(11))
        m_bInterrogationClean = false;
    if (!IsTrophyUnlocked(16))
        m_bLevel3Clean = false;
}

void CTrophyManager::OnInterrogationEnd()
{
    UnlockIf(m_bInterrogationClean, 11);
}

void CTrophyManager::UnlockStoryAchievement(int step)
{
    // The list skips 16, which OnSpLevelSuccess unlocks for the interrogation level.
    static const int kStoryAchievements[] = {14, 15, 17, 18, 19, 20};
    if (step >= 0 && step < 6)
        UnlockTrophy(kStoryAchievements[step]);
}

void CTrophyManager::OnSpLevelStart()
{
    // Resets what is judged per level. The win streak and the type-6 and headshot totals are left
    // alone because they run across levels.
    m_iObjectsDestroyed = 0;
    m_bPistolsOnly = true;
    m_bLevelFailed = false;
    m_bLevel3Clean = true;
    for (int& stat : m_levelStats)
        stat = 0;
    m_achievementsThisLevel.clear();
}

void CTrophyManager::OnSpLevelFail()
{
    m_bLevelFailed = true;
    m_bLevel3Clean = false;
}

void CTrophyManager::OnSpLevelRestart()
{
    // An achievement earned before the restart stays unlocked and cannot be earned again in the
    // replay, so it stays on the level's list (and in "achievements.dat", rewritten at the next
    // checkpoint) for the summary to show when the level is won.
    // The money paid before the restart stays in the player's balance, so it stays in the level's
    // money earned too: the summary's sum is what the level added to the balance.
    std::vector<int> earned = std::move(m_achievementsThisLevel);
    // The list and the money must be set aside first, because OnSpLevelStart clears both.
    const int moneyEarned = m_levelStats[STAT_MONEY];
    OnSpLevelStart();
    m_achievementsThisLevel = std::move(earned);
    m_levelStats[STAT_MONEY] = moneyEarned;
    // Has to follow OnSpLevelStart, which would otherwise erase the failure mark. A level won
    // after a restart therefore cannot unlock 8 or 16 and sets the win streak to 0.
    OnSpLevelFail();
}

void CTrophyManager::OnSpLevelSuccess()
{
    const int level = CurrentLevel();
    const int kills = m_levelStats[STAT_KILLS];
    // Headshots reaching the kill count means every counted kill was a headshot; the kills > 0
    // test stops a level won without killing from qualifying as 0 >= 0.
    UnlockIf(kills > 0 && m_levelStats[STAT_HEADSHOTS] >= kills && level != kInterrogationLevel, 2);
    // The flag starts out true and only a kill can clear it, so the shot count is what excludes a
    // level won without firing.
    UnlockIf(m_bPistolsOnly && m_levelStats[STAT_SHOTS] > 0 && level != kInterrogationLevel, 7);
    UnlockIf(!m_bLevelFailed, 8);
    if (m_bLevelFailed)
        m_iWinStreak = 0;
    else if (!IsTrophyUnlocked(10))
    {
        ++m_iWinStreak;
        // The fifth clean win in a row unlocks 9 and the twelfth unlocks 10. A win gives at most
        // one of them, so a streak of 12 with 9 still locked yields 9 now and 10 after the next
        // clean win.
        if (!IsTrophyUnlocked(9) && m_iWinStreak > 4)
            UnlockTrophy(9);
        else
            UnlockIf(m_iWinStreak > 11, 10);
    }
    UnlockIf(level == kInterrogationLevel && m_bLevel3Clean, 16);
    RecordEvent(kSpLevelWonEvent,
                {{1, level}, {4, kills}, {5, PlayerLevel()}, {11, m_levelStats[STAT_MONEY]}});
}

void CTrophyManager::OnMpMatchStarted()
{
    // The level statistics and the achievement list are shared with single-player, so a match must
    // clear them as well.
    m_iMatchKills = 0;
    for (int& stat : m_levelStats)
        stat = 0;
    m_achievementsThisLevel.clear();
}

void CTrophyManager::OnMpKill(bool headshot)
{
    if (!IsTrophyUnlocked(26))
    {
        // One kill unlocks at most one of the chain, so a player who passes two marks at once gets
        // the next one with the following kill.
        ++m_iMpKills;
        if (!IsTrophyUnlocked(21) && m_iMpKills > 9)
            UnlockTrophy(21);
        else if (!IsTrophyUnlocked(22) && m_iMpKills >= 50)
            UnlockTrophy(22);
        else if (!IsTrophyUnlocked(23) && m_iMpKills >= 100)
            UnlockTrophy(23);
        else if (!IsTrophyUnlocked(24) && m_iMpKills >= 1000)
            UnlockTrophy(24);
        else if (!IsTrophyUnlocked(25) && m_iMpKills > 4999)
            UnlockTrophy(25);
        else if (m_iMpKills > 9999)
            UnlockTrophy(26);
    }
    // Counts within one match, since OnMpMatchStarted zeroes it; the tenth kill unlocks 27.
    if (!IsTrophyUnlocked(27))
        UnlockIf(++m_iMatchKills > 9, 27);
    const MpPlayer* local = LocalMatchPlayer();
    // Met once m_killStreak reads 9 or more, as 9 + 1 > 9. With no local match player the test is
    // simply false.
    if (!IsTrophyUnlocked(28))
        UnlockIf(local && local->m_killStreak + 1 > 9, 28);
    if (headshot && !IsTrophyUnlocked(37))
        UnlockIf(++m_iMpHeadshots >= 100, 37);
    ++m_levelStats[STAT_KILLS];
    if (headshot)
        ++m_levelStats[STAT_HEADSHOTS];
    const int map = MpManager::Singleton ? MpManager::Singleton->m_map : -1;
    RecordEvent(kMpKillEvent, {{2, map}, {5, MpManager::MP_GetPlayerLevel(local ? local->m_experience : 0)}});
}

void CTrophyManager::OnMpMatchEnded(bool won, int gameType)
{
    if (!IsTrophyUnlocked(32))
    {
        // Won and lost matches both count here, with marks at 10, 50, 100 and 1000 and at most one
        // unlock per match.
        ++m_iMatchesPlayed;
        if (!IsTrophyUnlocked(29) && m_iMatchesPlayed > 9)
            UnlockTrophy(29);
        else if (!IsTrophyUnlocked(30) && m_iMatchesPlayed >= 50)
            UnlockTrophy(30);
        else if (!IsTrophyUnlocked(31) && m_iMatchesPlayed >= 100)
            UnlockTrophy(31);
        else if (m_iMatchesPlayed >= 1000)
            UnlockTrophy(32);
    }
    if (won && !IsTrophyUnlocked(33))
    {
        // The types are combined as bits: a win of type 1 gives 1, a later win of type 2 gives 1 |
        // 2 = 3 and unlocks 33. Repeating a type changes nothing, whereas adding the values would
        // let three wins of type 1 reach 3.
        m_iWonGameTypes |= gameType;
        UnlockIf(m_iWonGameTypes == 3, 33);
    }
    if (won && !IsTrophyUnlocked(36))
    {
        ++m_iMatchesWon;
        if (!IsTrophyUnlocked(34) && m_iMatchesWon > 9)
            UnlockTrophy(34);
        else if (!IsTrophyUnlocked(35) && m_iMatchesWon >= 100)
            UnlockTrophy(35);
        else if (m_iMatchesWon >= 1000)
            UnlockTrophy(36);
    }
}

void CTrophyManager::OnXpGained(int amount)
{
    // Counted before the early return, so the statistic grows even without a match player or
    // upgrades manager.
    m_levelStats[STAT_EXPERIENCE] += amount;
    // The experience is the local match player's, already including `amount`: every level it
    // crossed pays its awards, lowest first.
    const MpPlayer* local = MpManager::Singleton ? MpManager::Singleton->GetLocalMpPlayer() : nullptr;
    CUpgradesManager* economy =
        CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
    if (!local || !economy)
        return;
    // Subtracting the amount recovers the level held before the gain. Going from level 4 to 6
    // calls LevelUp(5) and then LevelUp(6); a gain within one level runs the loop zero times.
    const int before = MpManager::MP_GetPlayerLevel(local->m_experience - amount);
    const int now = MpManager::MP_GetPlayerLevel(local->m_experience);
    for (int level = before + 1; level <= now; ++level)
        economy->LevelUp(level);
}

void CTrophyManager::OnMoneyReceived(int amount)
{
    // This total is what OnSpLevelSuccess reports with its event, and it outlives restarts and
    // checkpoint loads within the level.
    m_levelStats[STAT_MONEY] += amount;
    Menus::OnCoinsEarned(amount);
}
