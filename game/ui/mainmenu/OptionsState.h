#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;

namespace Menus
{
/// The main-menu options hub, registered as "OptionsMenu": leads to the language, controls, sound,
/// advanced and help screens. Its buttons appear only once the widget's opening animation has
/// ended, and back closes it through the widget's "fade_out" animation.
class OptionsState : public MenuState
{
public:
    OptionsState();

    void GotFocus() override;
    void LostFocus() override;
    /// Pops the hub once its closing animation has ended; shows the buttons once the opening
    /// animation has.
    void Update() override;
    void HandleEvent(const SEventInfo& event) override;

    /// Shows or hides the title clip and the six buttons.
    void ShowTexts(bool show);

    bool IsClosing() const { return m_bClosing; }

private:
    /// Set by back until the hub pops.
    bool m_bClosing = false;
    /// The buttons still wait for the opening animation to end.
    bool m_bButtonsPending = true;
};
} // namespace Menus
