#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game sound options, registered as "IgmOptionsSound".
class IgmOptionsSound : public MenuState
{
public:
    IgmOptionsSound();
};
} // namespace Menus
