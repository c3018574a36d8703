#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;
class FlashSliderCopSt;
class FlashSwitchButtonCopSt;
class IShopServices;

namespace Menus
{
/// The main-menu controls options, registered as "MainMenuControls": invert look, gyroscope and
/// left-handed switches and the look-sensitivity slider, edited in the settings in place.
class MainMenuControls : public MenuState
{
public:
    MainMenuControls();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    /// With true (the application is suspended with this screen on top): the switches that are
    /// not hidden go back to normal, back is enabled and a held slider is let go.
    void SetInterrupted(bool interrupted) override;

    /// Drags the sensitivity knob to the touch and stores value × 0.01, at least 0.05.
    void SetSensitivity(int x, int y);

    bool IsSliderHeld() const { return m_bSliderHeld; }

    /// A released switch: its setting (`set` on the installed services) and its caption take the
    /// opposite of what the switch shows; the switch itself flips when its release animation
    /// ends, so switch and setting agree afterwards.
    static void FlipSwitch(FlashSwitchButtonCopSt* button, void (IShopServices::*set)(bool));

private:
    /// The three switches: back to normal unless hidden.
    void ResetSwitches();

    FlashSwitchButtonCopSt* m_pInvert = nullptr;
    FlashSwitchButtonCopSt* m_pGyroscope = nullptr;
    FlashSwitchButtonCopSt* m_pLeftHanded = nullptr;
    FlashSliderCopSt* m_pSensitivity = nullptr;
    FlashButton* m_pBack = nullptr;
    /// A finger drags the slider: the other widgets are disabled until it lifts.
    bool m_bSliderHeld = false;
};
} // namespace Menus
