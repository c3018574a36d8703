#include "game/mp/screens/MpChangeNick.h"

namespace Menus
{
MpChangeNick::MpChangeNick() : MenuState("MpChangeNick") {}
} // namespace Menus
