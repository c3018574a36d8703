#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The end-of-level and end-of-match summary screen, registered as "IgmSummaryScreen".
class SummaryScreen : public MenuState
{
public:
    SummaryScreen();
};
} // namespace Menus
