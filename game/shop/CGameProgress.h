#pragma once

#include "game/combat/CWeaponManager.h"

#include <memory>
#include <vector>

class CMemoryStream;
class CTrophyManager;
class CUpgradesManager;

/// The single-player progress record, reached through `CGameProgress::Singleton`: the level in
/// progress and its checkpoint zone group, the unlocked levels, the achievements and the economy
/// (its members), the tag and user id of the last reconciliation with the online copy and the
/// weapons each level starts with. Saved to "progress.dat" in the save folder. Main thread only.
class CGameProgress
{
public:
    static constexpr int VERSION = 17;
    static constexpr int LEVEL_COUNT = 12;
    static constexpr int SYNC_TAG_SIZE = 16;
    static constexpr int USER_ID_SIZE = 100;

    static CGameProgress* Singleton;

    /// Creates the members, registers the singleton and resets.
    CGameProgress();
    ~CGameProgress();
    CGameProgress(const CGameProgress&) = delete;
    CGameProgress& operator=(const CGameProgress&) = delete;

    /// No level in progress, only level 0 unlocked, members reset, tag and user id empty, no
    /// starting weapons.
    void Reset();
    /// Gives the current level's stored starting weapons and counts to the level's arsenal.
    void AddLevelWeapons();
    /// A level was won: the next level starts with the arsenal as it is now (after level 3, with
    /// level 3's own start less the shots fired in it from category 1). Nothing after the last
    /// level.
    void UpdateNextLevelStartingWeapons();
    /// Reads "progress.dat". False with the record reset when it is missing; when it has another
    /// version (the file is deleted too); and, with a log line, when it is cut short or holds a
    /// count or level that cannot be (the file is kept for inspection).
    bool Load();
    /// Writes the whole record, replacing the old file only once the new one is complete; false
    /// (old file and record kept) when it cannot be written.
    bool Save();
    /// Removes "progress.dat"; true when it was removed.
    bool Delete();

    /// The bytes of "progress.dat" for the present record.
    std::vector<unsigned char> Serialize() const;

    /// Reconciles with the online copy: `tag` is the online copy's tag, v1..v17 its values in the
    /// match manager's order. True when either the economy or the achievements changed.
    bool SyncValues(const char* tag, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6, int& v7, int& v8,
                    int& v9, int& v10, int& v11, int& v12, int& v13, int& v14, int& v15, int& v16, int& v17);
    /// Copies at most 100 characters of the online user id over the start of the field.
    void SetUid(const char* id);
    /// The user id, always terminated.
    const char* GetUid() const { return m_userId; }

    CTrophyManager* GetTrophyManager() const { return m_pTrophyManager.get(); }
    CUpgradesManager* GetUpgradesManager() const { return m_pUpgradesManager.get(); }

    /// Single-player level 0..11 in progress; -1 none (no saved game).
    int m_iCurrentLevel;
    /// The checkpoint zone group a restart resumes at; 0 the level start.
    int m_iZoneGroup;
    /// 1 when the level may be chosen in the level menu.
    unsigned char m_levelUnlocked[LEVEL_COUNT];
    /// The tag of the online copy last reconciled; all zero when never.
    char m_syncTag[SYNC_TAG_SIZE];
    /// The online user id, zero-filled after its characters; the extra byte stays 0.
    char m_userId[USER_ID_SIZE + 1];
    /// What each level starts with; entry 0 is never filled.
    CWeaponManager::WeaponsState m_levelWeapons[LEVEL_COUNT];

private:
    /// Reads a record of the current version after its version int; false when malformed.
    bool Parse(CMemoryStream& stream);

    std::unique_ptr<CTrophyManager> m_pTrophyManager;
    std::unique_ptr<CUpgradesManager> m_pUpgradesManager;
};
