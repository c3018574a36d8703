#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The online login screen, registered as "OnlineLogin".
class OnlineLogin : public MenuState
{
public:
    OnlineLogin();
};
} // namespace Menus
