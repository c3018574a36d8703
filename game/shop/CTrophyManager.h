#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

class CMemoryStream;

/// The 38 achievements with the counters that lead to them, the statistics of the level or match in
/// progress and the list of achievements unlocked during it. A member of the progress record,
/// reached through `CGameProgress::Singleton`. Game code reports events through the On... members;
/// an achievement already unlocked stops counting toward it (the statistics always count). Main
/// thread only.
class CTrophyManager
{
public:
    static constexpr int TROPHY_COUNT = 38;
    /// The level statistics, in order.
    enum E_LEVEL_STAT
    {
        STAT_KILLS = 0,
        STAT_HITS,
        STAT_SHOTS,
        STAT_PELLETS,
        STAT_EXPERIENCE,
        STAT_HEADSHOTS,
        STAT_BULLET_TIME_MS,
        STAT_MONEY,
        STAT_COUNT
    };
    /// The achievement's id on the online achievement service, by index.
    static const int TROPHY_IDS_QVLIVE[TROPHY_COUNT];

    CTrophyManager();

    // Single-player events.
    /// A kill by the player; `typeSixDamage` when the damage was of type 6.
    void OnSpKill(bool headshot, bool typeSixDamage, int weaponId);
    void OnHit();
    void OnFire();
    void OnFirePerPellet();
    void OnBulletTimeStart();
    void OnBulletTimeEnd();
    void OnDodgeBullet();
    void OnBulletDamage();
    void OnObjectDestroyed();
    void OnAmmoPickup(int count);
    void OnWeaponPickup(int weaponId);
    void OnInterrogationStart();
    void OnInterrogationMistake();
    void OnInterrogationEnd();
    /// Story steps 0 to 5 unlock 14, 15, 17, 18, 19 and 20; other steps do nothing.
    void UnlockStoryAchievement(int step);
    void OnSpLevelStart();
    void OnSpLevelFail();
    void OnSpLevelRestart();
    /// The end-of-level checks of a level won, with the progress record's current level.
    void OnSpLevelSuccess();

    // Multiplayer events.
    void OnMpMatchStarted();
    /// The local player's kill, after the match player was updated.
    void OnMpKill(bool headshot);
    void OnMpDeath() {}
    /// Once per match; `gameType` 1 free-for-all, 2 team.
    void OnMpMatchEnded(bool won, int gameType);
    void OnXpGained(int amount);
    void OnMoneyReceived(int amount);

    bool IsTrophyUnlocked(int index) const;
    /// The eight statistics, indexed by `E_LEVEL_STAT`.
    const int* GetLevelStatistics() const { return m_levelStats; }
    const std::vector<int>& GetAchievementsThisLevel() const { return m_achievementsThisLevel; }

    /// Unlocks achievement `index` (0 to 37) unless it already is: flags it, lists it, rewrites
    /// "achievements.dat", pays the reward, shows it, tells the platform and records the event.
    void UnlockTrophy(int index);

    /// Every field 0, the list emptied; fresh until loaded or reconciled.
    void Reset();
    /// The block of "progress.dat": 38 unlock bytes, then type-6 kills, headshot kills and the win
    /// streak as big-endian int32.
    bool Save(CMemoryStream& stream) const;
    /// Reads that block (nothing changes when it is short) and clears fresh.
    bool Load(CMemoryStream& stream);
    /// Writes the checkpoint block to the level's stream and rewrites "achievements.dat".
    bool SaveCheckpoint(CMemoryStream& stream);
    /// Reads the checkpoint block (nothing changes when it is short) and takes the this-level list
    /// from "achievements.dat" when that file exists and is well formed.
    bool LoadCheckpoint(CMemoryStream& stream);
    /// Hands the profile's multiplayer headshots and won game types to the match manager.
    void SaveMp(int& headshots, int& wonTypes) const;
    /// Sets the multiplayer counters from the profile.
    void LoadMp(int wins, int headshots, int wonTypes, int matches, int kills);
    /// Reconciles the unlock flags with the online copy: achievement i < 30 is bit i of `packedLow`,
    /// i >= 30 bit i - 14 of `packedHigh`. See the merge rules in the implementation.
    bool SyncValues(bool merge, bool force, int& packedHigh, int& packedLow);

    /// Rewrites "achievements.dat" from the this-level list; a failure is ignored.
    void SaveAchievementsFile() const;

    unsigned char m_unlocked[TROPHY_COUNT];
    int m_iType6Kills;
    int m_iHeadshotKills;
    int m_iObjectsDestroyed;
    bool m_bPistolsOnly;
    bool m_bLevelFailed;
    int m_iWinStreak;
    int m_iDodgedInBulletTime;
    int m_iBulletTimeKills;
    bool m_bInterrogationClean;
    bool m_bLevel3Clean;
    int m_iMatchKills;
    int m_iMpHeadshots;
    int m_iMatchesPlayed;
    /// Bit 1 a free-for-all won, bit 2 a team match won.
    int m_iWonGameTypes;
    int m_iMatchesWon;
    int m_iMpKills;
    int m_levelStats[STAT_COUNT];
    /// The game clock (ms) when the current bullet time began.
    int m_iBulletTimeStart;
    std::vector<int> m_achievementsThisLevel;
    /// Set by `Reset` until the record is loaded or reconciled.
    bool m_bFresh;

private:
    /// Unlocks `index` when `condition` holds and it is still locked.
    void UnlockIf(bool condition, int index);
    /// Records a usage event with details set at the given positions (1 to 12), the others -1.
    static void RecordEvent(int type, std::initializer_list<std::pair<int, int>> details);
    /// The player's multiplayer level for the single-player events.
    static int PlayerLevel();
};
