#pragma once

#include "game/shop/IgmShopScreen.h"

namespace Menus
{
/// The shop's ammunition page, registered as "IgmShopAmmoMenu": bullets, explosive bullets and
/// extended magazines, with the money and the side bar.
class IgmShopAmmoMenu : public IgmShopScreen
{
public:
    IgmShopAmmoMenu();

    void GotFocus() override;
    void HandleEvent(const SEventInfo& event) override;
};
} // namespace Menus
