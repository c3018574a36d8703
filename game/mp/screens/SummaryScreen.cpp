#include "game/mp/screens/SummaryScreen.h"

namespace Menus
{
SummaryScreen::SummaryScreen() : MenuState("IgmSummaryScreen") {}
} // namespace Menus
