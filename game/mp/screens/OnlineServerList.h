#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The online server list, registered as "OnlineServerList".
class OnlineServerList : public MenuState
{
public:
    OnlineServerList();
};
} // namespace Menus
