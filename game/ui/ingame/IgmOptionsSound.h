#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;
class FlashSliderCopSt;

namespace Menus
{
/// The in-game sound options, registered as "IgmOptionsSound": master, effects, music and voice
/// volume sliders, each applied to the settings and to its sound group while it is dragged, with
/// a music preview while the music slider is held and a voice sample when the voice slider is let
/// go. The settings file is written when play resumes.
class IgmOptionsSound : public MenuState
{
public:
    IgmOptionsSound();

    void GotFocus() override;
    void LostFocus() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;
    /// True (the application is suspended): back is enabled and a held slider let go. False (it
    /// resumes): the music preview and the voice sample stop at once.
    void SetInterrupted(bool interrupted) override;

    /// Each drags its slider's knob to the touch, stores value × 0.01 in its setting and applies
    /// it to the sound group at once.
    void SetMasterVolume(int x, int y);
    void SetSfxVolume(int x, int y);
    void SetMusicVolume(int x, int y);
    void SetVfxVolume(int x, int y);

    bool IsSliderHeld() const { return m_bSliderHeld; }

private:
    FlashSliderCopSt* m_pMaster = nullptr;
    FlashSliderCopSt* m_pSfx = nullptr;
    FlashSliderCopSt* m_pMusic = nullptr;
    FlashSliderCopSt* m_pVoice = nullptr;
    FlashButton* m_pBack = nullptr;
    /// A finger drags a slider: back is disabled until a release inside the screen.
    bool m_bSliderHeld = false;
};
} // namespace Menus
