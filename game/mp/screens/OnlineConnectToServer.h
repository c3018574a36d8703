#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The connecting-to-server screen, registered as "OnlineConnectToServer".
class OnlineConnectToServer : public MenuState
{
public:
    OnlineConnectToServer();
};
} // namespace Menus
