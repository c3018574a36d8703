#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The shop's explosive ammunition page, registered as "IgmShopExplosiveAmunitionMenu".
class IgmShopExplosiveAmmunitionMenu : public MenuState
{
public:
    IgmShopExplosiveAmmunitionMenu();
};
} // namespace Menus
