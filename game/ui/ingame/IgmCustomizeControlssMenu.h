#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The HUD layout editor, registered as "IgmCustomizeControlsMenu".
class IgmCustomizeControlssMenu : public MenuState
{
public:
    IgmCustomizeControlssMenu();
};
} // namespace Menus
