#pragma once

class CMemoryStream;
class CWeaponManager;

/// The checkpoint blocks that libraries above the level write into the level's block of
/// "save.dat", and what a checkpoint does to the saved progress and the HUD. The game installs one
/// implementation at start-up; without one those blocks are neither written nor read (the level's
/// own fields still are), which is what the level's tests and tools use.
///
/// Every `Load…` reads exactly what its `Save…` wrote and returns false when its block is damaged
/// or cut off.
class ILevelCheckpoint
{
public:
    virtual ~ILevelCheckpoint() = default;

    /// The bullet time's block.
    virtual void SaveBulletTime(CMemoryStream* stream) = 0;
    virtual bool LoadBulletTime(CMemoryStream* stream) = 0;
    /// The arsenal's block (`weapons` may be null when the level has none).
    virtual void SaveWeapons(CWeaponManager* weapons, CMemoryStream* stream) = 0;
    virtual bool LoadWeapons(CWeaponManager* weapons, CMemoryStream* stream) = 0;
    /// The playing sounds.
    virtual void SaveSounds(CMemoryStream* stream) = 0;
    virtual bool LoadSounds(CMemoryStream* stream) = 0;
    /// The level's achievements.
    virtual void SaveTrophies(CMemoryStream* stream) = 0;
    virtual bool LoadTrophies(CMemoryStream* stream) = 0;
    /// Stores `zoneGroup` as the saved progress's zone group and saves the progress, so that a
    /// later first load of the level selects that group.
    virtual void StoreZoneGroup(int zoneGroup) = 0;
    /// Shows the HUD's checkpoint notice.
    virtual void ShowCheckpointNotice() = 0;

    /// The installed implementation, or null.
    static ILevelCheckpoint* Get() { return s_instance; }
    /// Installs `checkpoint` (not owned; null removes it).
    static void Set(ILevelCheckpoint* checkpoint) { s_instance = checkpoint; }

private:
    inline static ILevelCheckpoint* s_instance = nullptr;
};
