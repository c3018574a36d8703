#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The intro screen of the main-menu movie, registered as "MMIntro": it plays the intro animation,
/// which taps cannot skip, and then replaces itself with "MainMenu".
class MainMenuIntroState : public MenuState
{
public:
    MainMenuIntroState();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    void HandleEvent(const SEventInfo& /*event*/) override {}

    bool IsIntroPlaying() const { return m_introPlaying; }

protected:
    /// An intro registered as `name` showing menu widget `widgetId`, starting with the sound
    /// `sound` and followed by the screen `hub`.
    MainMenuIntroState(const char* name, int widgetId, const char* sound, const char* hub);

private:
    const char* m_sound;
    const char* m_hub;
    /// Set once the intro animation was started by `GotFocus`.
    bool m_introPlaying = false;
};
} // namespace Menus
