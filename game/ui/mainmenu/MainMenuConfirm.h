#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The main-menu confirmation dialog, registered as "MainMenuConfirm". A requester pushes it, sets
/// the confirmation kind (which question or notice, which buttons) and asks it to show its text;
/// kinds 19 (the online account is in use elsewhere) and 20 (the online lobby connection is lost)
/// come from `MenuState::UpdateLobbyConnectionStatus`.
class MainMenuConfirm : public MenuState
{
public:
    MainMenuConfirm();

    void SetConfirmActionType(int type);
    int GetConfirmActionType() const { return m_confirmActionType; }
    /// Shows the text of the current confirmation kind.
    void ShowConfirmText();

protected:
    /// The confirmation kind; 0 until one is set.
    int m_confirmActionType = 0;
};
} // namespace Menus
