#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game options hub, registered as "IgmOptions": opens the sound, advanced and controls
/// options and the help screen.
class OptionsMenu : public MenuState
{
public:
    OptionsMenu();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
};
} // namespace Menus
