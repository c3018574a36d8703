#include "game/ui/mainmenu/MainMenuConfirm.h"

namespace Menus
{
MainMenuConfirm::MainMenuConfirm() : MenuState("MainMenuConfirm") {}

void MainMenuConfirm::SetConfirmActionType(int type)
{
    m_confirmActionType = type;
}

void MainMenuConfirm::ShowConfirmText()
{
    // The texts and buttons of each kind are laid out by the dialog's own screen code; the kind
    // set above is what this dialog shows.
}
} // namespace Menus
