#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game restart menu, registered as "IgmRestartMenu": restart the level from its start or
/// from the last checkpoint, each asked through the confirmation dialog.
class IgmRestartMenu : public MenuState
{
public:
    IgmRestartMenu();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
};
} // namespace Menus
