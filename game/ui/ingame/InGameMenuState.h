#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The single-player pause menu, registered as "InGameMenuState": resume, shop, options, restart
/// and quit to the main menu, with the level's current objective.
class InGameMenuState : public MenuState
{
public:
    InGameMenuState();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }

private:
    /// Writes the current objective into "txt_objective", or hides it when the level has none.
    void ShowObjective();
};
} // namespace Menus
