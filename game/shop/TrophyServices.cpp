// The achievement counters as the libraries below the economy reach them.
#include "game/shop/ShopServices.h"

#include "game/objects/ITrophyServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"

namespace
{

// Looked up afresh for each event and not cached, so the progress may come and go between calls.
// While this is null the forwarding methods below drop their event; nothing is queued for a later
// manager.
CTrophyManager* trophies()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
}

/// The progress's trophy manager while there is one.
class CTrophyServices : public ITrophyServices
{
public:
    // Withdraws the registration only while it still names this object: a destroyed static must
    // not stay reachable, and a service installed later by someone else must not be cleared.
    ~CTrophyServices() override
    {
        if (ITrophyServices::Get() == this)
            ITrophyServices::Set(nullptr);
    }

    void OnBulletTimeStart() override
    {
        if (CTrophyManager* manager = trophies())
            manager->OnBulletTimeStart();
    }
    void OnBulletTimeEnd() override
    {
        if (CTrophyManager* manager = trophies())
            manager->OnBulletTimeEnd();
    }
    void OnFire() override
    {
        if (CTrophyManager* manager = trophies())
            manager->OnFire();
    }
    void OnFirePerPellet() override
    {
        if (CTrophyManager* manager = trophies())
            manager->OnFirePerPellet();
    }
    void OnAmmoPickup(int total) override
    {
        if (CTrophyManager* manager = trophies())
            manager->OnAmmoPickup(total);
    }
    void OnWeaponPickup(int templateId) override
    {
        if (CTrophyManager* manager = trophies())
            manager->OnWeaponPickup(templateId);
    }
    void OnInterrogationMistake() override
    {
        if (CTrophyManager* manager = trophies())
            manager->OnInterrogationMistake();
    }
};

// Static storage keeps the pointer from `SHOP_GetTrophyServices` valid until the program's statics
// are destroyed; callers must not delete it.
CTrophyServices s_trophyServices;

} // namespace

ITrophyServices* SHOP_GetTrophyServices()
{
    return &s_trophyServices;
}
