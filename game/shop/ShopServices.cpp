// The settings, upgrades and special ammunition as the combat code below the economy reaches them.
#include "game/objects/IShopServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CUpgradesManager.h"

namespace
{

/// The progress's upgrades and the user settings while they exist.
class CShopServices : public IShopServices
{
public:
    CShopServices() { IShopServices::Set(this); }
    ~CShopServices() override
    {
        if (IShopServices::Get() == this)
            IShopServices::Set(nullptr);
    }

    CBulletsManager* GetBulletsManager() override
    {
        CUpgradesManager* upgrades =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
        return upgrades ? upgrades->GetBulletsManager() : nullptr;
    }
    bool IsInfiniteAmmo() override
    {
        return CGameSettings::Singleton && CGameSettings::Singleton->m_bInfiniteAmmo;
    }
};

CShopServices s_shopServices;

} // namespace

// Nothing calls the services by name: they install themselves when constructed. The library's link
// options ask for this symbol, which keeps the file in every program that links it.
extern "C" const int game_shop_services_anchor = 1;
