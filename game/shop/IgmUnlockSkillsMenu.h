#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The skill unlocks page, registered as "IgmUnlockSkillsMenu".
class IgmUnlockSkillsMenu : public MenuState
{
public:
    IgmUnlockSkillsMenu();
};
} // namespace Menus
