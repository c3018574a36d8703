#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

class FlashButton;

namespace Menus
{
/// The difficulty-selection screen of a new game, registered as "SelectDifficultyMenu": easy,
/// medium, hard and (once unlocked) hardcore start a new campaign at that difficulty; back returns
/// to the screen below.
class SelectDifficultyMenu : public MenuState
{
public:
    SelectDifficultyMenu();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;

    /// Starts a new campaign at `difficulty` (0 easy to 3 hardcore): nothing but closing the top
    /// screen when the first level is locked; otherwise the checkpoint goes, the campaign restarts
    /// at the first level in the saved progress and its loading replaces the menus and game states.
    void StartNewGame(int difficulty);

private:
    FlashButton* m_hardcore = nullptr;
    FlashCharacter m_title;
    FlashCharacter m_titleText;
};
} // namespace Menus
