#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The local (Wi-Fi, Bluetooth) game menu, registered as "LocalGameMenu".
class LocalGameMenu : public MenuState
{
public:
    LocalGameMenu();
};
} // namespace Menus
