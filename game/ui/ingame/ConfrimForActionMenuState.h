#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The in-game confirmation dialog, registered as "ConfrimForActionMenuState". Its requesters push
/// it, set the confirmation kind, then ask it to show the kind's text.
class ConfrimForActionMenuState : public MenuState
{
public:
    ConfrimForActionMenuState();

    /// Keeps the confirmation kind the dialog shows and answers for.
    void SetConfirmActionType(int kind);
    /// Shows the message of the current kind.
    void ShowConfirmText();
    int GetConfirmActionType() const { return m_confirmActionType; }

private:
    int m_confirmActionType = 0;
};
} // namespace Menus
