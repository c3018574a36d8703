#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;
class FlashSliderCopSt;
class FlashSwitchButtonCopSt;

namespace Menus
{
/// The in-game controls menu, registered as "IgmControlsMenu": invert-look, left-handed and
/// gyroscope switches, the look-sensitivity slider, and the way into the HUD layout editor. The
/// settings change in memory; they are written when play resumes.
class IgmControlsMenu : public MenuState
{
public:
    IgmControlsMenu();

    void GotFocus() override;
    void LostFocus() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;
    /// With true (the application is suspended): the switches that are not hidden go back to
    /// normal, both buttons are enabled and a held slider is let go. False does nothing.
    void SetInterrupted(bool interrupted) override;

    /// Drags the sensitivity knob to the touch and stores value × 0.01, at least 0.05.
    void SetSensitivity(int x, int y);

    bool IsSliderHeld() const { return m_bSliderHeld; }

private:
    /// After a drag: the switches back to normal unless hidden, both buttons enabled.
    void EndDrag();

    FlashButton* m_pBack = nullptr;
    FlashButton* m_pCustomize = nullptr;
    FlashSwitchButtonCopSt* m_pInvert = nullptr;
    FlashSwitchButtonCopSt* m_pLeftHanded = nullptr;
    FlashSwitchButtonCopSt* m_pGyroscope = nullptr;
    FlashSliderCopSt* m_pSensitivity = nullptr;
    /// A finger drags the slider: the other widgets are disabled until it lifts.
    bool m_bSliderHeld = false;
};
} // namespace Menus
