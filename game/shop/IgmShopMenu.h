#pragma once

#include "game/shop/IgmShopScreen.h"

namespace Menus
{
/// The in-game shop's hub, registered as "IgmShopMenu": armour, ammunition, specials and (in a
/// multiplayer game) unlocks, with the player's name and money and the side bar.
class IgmShopMenu : public IgmShopScreen
{
public:
    IgmShopMenu();

    void GotFocus() override;
    void HandleEvent(const SEventInfo& event) override;
};
} // namespace Menus
