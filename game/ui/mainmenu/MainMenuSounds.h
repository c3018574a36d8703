#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;
class FlashSliderCopSt;

namespace Menus
{
/// The main-menu sound options, registered as "MainMenuSounds": master, effects, music and voice
/// volume sliders (each applied to the sound manager while it is dragged) and the music box. The
/// settings file is written when the screen is left with back.
class MainMenuSounds : public MenuState
{
public:
    MainMenuSounds();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    /// With true (the application is suspended with this screen on top): the back and music-box
    /// buttons replay their normal look and a held slider is let go.
    void SetInterrupted(bool interrupted) override;

    /// Each drags its slider's knob to the touch, stores value × 0.01 in its setting and applies
    /// it to the sound manager at once.
    void SetMasterVolume(int x, int y);
    void SetSfxVolume(int x, int y);
    void SetMusicVolume(int x, int y);
    void SetVfxVolume(int x, int y);

    bool IsSliderHeld() const { return m_bSliderHeld; }

private:
    /// The back and music-box buttons through the disabled state back to normal.
    void ReplayButtons();

    FlashSliderCopSt* m_pMaster = nullptr;
    FlashSliderCopSt* m_pSfx = nullptr;
    FlashSliderCopSt* m_pMusic = nullptr;
    FlashSliderCopSt* m_pVoice = nullptr;
    FlashButton* m_pMusicBox = nullptr;
    FlashButton* m_pBack = nullptr;
    /// A finger drags a slider: back and the music box are disabled until it lifts.
    bool m_bSliderHeld = false;
};
} // namespace Menus
