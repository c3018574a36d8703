#include "game/shop/IgmUnlockSkillsMenu.h"

namespace Menus
{
IgmUnlockSkillsMenu::IgmUnlockSkillsMenu() : MenuState("IgmUnlockSkillsMenu") {}
} // namespace Menus
