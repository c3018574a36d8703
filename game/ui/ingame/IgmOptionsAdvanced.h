#pragma once

#include "game/ui/menus/MenuState.h"

class FlashMultiTextButton;

namespace Menus
{
/// The in-game advanced options, registered as "IgmAdvancedMenu": switches for automatic screen
/// rotation, auto-levelling, aim assist (single player) and the kill camera (multiplayer), and the
/// difficulty choice (single player). The settings change in memory; they are written when play
/// resumes.
class IgmOptionsAdvanced : public MenuState
{
public:
    IgmOptionsAdvanced();

    void GotFocus() override;
    void LostFocus() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;

private:
    FlashMultiTextButton* m_pDifficulty = nullptr;
};
} // namespace Menus
