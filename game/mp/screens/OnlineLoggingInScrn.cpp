#include "game/mp/screens/OnlineLoggingInScrn.h"

namespace Menus
{
OnlineLoggingInScrn::OnlineLoggingInScrn() : MenuState("OnlineLoggingInScrn") {}
} // namespace Menus
