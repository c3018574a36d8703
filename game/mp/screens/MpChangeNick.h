#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The change-nickname screen, registered as "MpChangeNick".
class MpChangeNick : public MenuState
{
public:
    MpChangeNick();
};
} // namespace Menus
