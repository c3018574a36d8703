#pragma once

#include "game/shop/IgmUnlockListMenu.h"

namespace Menus
{
/// The skill unlock list, registered as "IgmUnlockSkillsMenu".
class IgmUnlockSkillsMenu : public IgmUnlockListMenu
{
public:
    IgmUnlockSkillsMenu();
};
} // namespace Menus
