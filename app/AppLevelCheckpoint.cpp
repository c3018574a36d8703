// The checkpoint blocks of the game's libraries above the level, installed at start-up.
#include "app/AppLevelCheckpoint.h"

#include "game/combat/CWeaponManager.h"
#include "game/level/ILevelCheckpoint.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/ISoundServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashManager.h"

namespace
{

// Looked up afresh on each call, so the hooks can be installed before the saved progress exists;
// null until then.
CTrophyManager* Trophies()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

// Bullet time and the playing sounds write their blocks through their services; the arsenal is
// the level's own weapon manager.
class AppLevelCheckpoint : public ILevelCheckpoint
{
public:
    void SaveBulletTime(CMemoryStream* stream) override
    {
        // Without the service nothing is written, not even a marker that the block is absent.
        if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
            bulletTime->SaveSave(*stream);
    }
    bool LoadBulletTime(CMemoryStream* stream) override
    {
        IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
        // A missing service counts as success and leaves the stream where it was, matching a save
        // that wrote nothing. The service must therefore be present or absent alike at save and
        // load, or the next block is read from the wrong position.
        return bulletTime == nullptr || bulletTime->SaveLoad(*stream);
    }
    void SaveWeapons(CWeaponManager* weapons, CMemoryStream* stream) override
    {
        if (weapons)
            weapons->SaveSave(*stream);
    }
    bool LoadWeapons(CWeaponManager* weapons, CMemoryStream* stream) override
    {
        // Null weapons read nothing and succeed, as the save skipped them; false comes only from a
        // failed `SaveLoad`.
        return weapons == nullptr || weapons->SaveLoad(*stream);
    }
    void SaveSounds(CMemoryStream* stream) override
    {
        if (ISoundServices* sound = ISoundServices::Get())
            sound->Save(*stream);
    }
    bool LoadSounds(CMemoryStream* stream) override
    {
        ISoundServices* sound = ISoundServices::Get();
        return sound == nullptr || sound->Load(*stream);
    }

    void SaveTrophies(CMemoryStream* stream) override
    {
        if (CTrophyManager* trophies = Trophies())
            trophies->SaveCheckpoint(*stream);
    }
    bool LoadTrophies(CMemoryStream* stream) override
    {
        CTrophyManager* trophies = Trophies();
        // False only when an existing trophy manager rejects its block.
        return trophies == nullptr || trophies->LoadCheckpoint(*stream);
    }

    void StoreZoneGroup(int zoneGroup) override
    {
        if (!CGameProgress::Singleton)
            return;
        // Set before `Save`, so that the new group is in place when the progress is written.
        CGameProgress::Singleton->m_iZoneGroup = zoneGroup;
        CGameProgress::Singleton->Save();
    }

    void ShowCheckpointNotice() override
    {
        // Without a HUD the notice is dropped, not queued.
        if (Menus::HudState* hud = FlashManager::GetInstance()->GetHud())
            hud->ShowCheckpoint();
    }
};

// Holds no data of its own, and its static storage keeps the installed pointer valid while the
// game runs.
AppLevelCheckpoint s_checkpoint;

} // namespace

void APP_InstallLevelCheckpoint()
{
    ILevelCheckpoint::Set(&s_checkpoint);
}
