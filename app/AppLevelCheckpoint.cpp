// The checkpoint blocks of the game's libraries above the level, installed at start-up.
#include "app/AppLevelCheckpoint.h"

#include "game/level/ILevelCheckpoint.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"

namespace
{

CTrophyManager* Trophies()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

// Bullet time, the arsenal and the playing sounds keep no checkpoint state of their own yet: their
// blocks are empty until those systems save one.
class AppLevelCheckpoint : public ILevelCheckpoint
{
public:
    void SaveBulletTime(CMemoryStream*) override {}
    bool LoadBulletTime(CMemoryStream*) override { return true; }
    void SaveWeapons(CWeaponManager*, CMemoryStream*) override {}
    bool LoadWeapons(CWeaponManager*, CMemoryStream*) override { return true; }
    void SaveSounds(CMemoryStream*) override {}
    bool LoadSounds(CMemoryStream*) override { return true; }

    void SaveTrophies(CMemoryStream* stream) override
    {
        if (CTrophyManager* trophies = Trophies())
            trophies->SaveCheckpoint(*stream);
    }
    bool LoadTrophies(CMemoryStream* stream) override
    {
        CTrophyManager* trophies = Trophies();
        return trophies == nullptr || trophies->LoadCheckpoint(*stream);
    }

    void StoreZoneGroup(int zoneGroup) override
    {
        if (!CGameProgress::Singleton)
            return;
        CGameProgress::Singleton->m_iZoneGroup = zoneGroup;
        CGameProgress::Singleton->Save();
    }

    // The HUD's checkpoint notice comes with the HUD.
    void ShowCheckpointNotice() override {}
};

AppLevelCheckpoint s_checkpoint;

} // namespace

void APP_InstallLevelCheckpoint()
{
    ILevelCheckpoint::Set(&s_checkpoint);
}
