#include "game/ui/ingame/ConfrimForActionMenuState.h"

namespace Menus
{
ConfrimForActionMenuState::ConfrimForActionMenuState() : MenuState("ConfrimForActionMenuState") {}

void ConfrimForActionMenuState::SetConfirmActionType(int kind)
{
    m_confirmActionType = kind;
}

void ConfrimForActionMenuState::ShowConfirmText()
{
    // The texts, buttons and answers of each kind belong to the dialog's screen code; the kind set
    // above is what this dialog shows and answers for.
}
} // namespace Menus
