#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The HUD layout editor, registered as "IgmCustomizeControlsMenu".
class IgmCustomizeControlssMenu : public MenuState
{
public:
    IgmCustomizeControlssMenu();

    /// Refresh the editor when the kill camera ends or starts. The editor's buttons come with the
    /// in-game menus; this form has none to update.
    void HideUnneededStuff() {}
    void RefreshButtons() {}
};
} // namespace Menus
