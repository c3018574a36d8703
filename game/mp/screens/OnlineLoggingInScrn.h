#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The logging-in screen, registered as "OnlineLoggingInScrn".
class OnlineLoggingInScrn : public MenuState
{
public:
    OnlineLoggingInScrn();
};
} // namespace Menus
