#pragma once

#include "flashrt/smart_ptr.h"
#include "game/ui/flash/Flumex.h"

namespace flashrt
{
class character;
}

/// One large named clip of the menu or HUD movie ("widgetMM", "widgetHUD", ...) that whole screens
/// share. `FlashManager` creates one per widget clip of the loaded movie; its index in the
/// manager's list is its menu widget number, which screens list to have it shown.
class MenuWidget
{
public:
    /// Looks the clip up once and hides it at once when found.
    explicit MenuWidget(const char* clipName);
    virtual ~MenuWidget();
    MenuWidget(const MenuWidget&) = delete;
    MenuWidget& operator=(const MenuWidget&) = delete;

    /// True: hidden when a screen that does not list it gets focus.
    virtual bool AutoHide() const { return true; }
    virtual void Show();
    virtual void Hide(bool animate);
    virtual void Enable();
    virtual void Disable();
    virtual void OnEvent(Flumex::Event& /*event*/) {}
    virtual void UpdateLocalization() {}

    bool IsVisible() const { return m_visible; }
    /// The widget clip; null when the movie has none or no longer has it.
    flashrt::character* GetCharacter() const;

protected:
    /// The widget clip, found at construction, held weakly: a clip the movie's timeline removed
    /// (freed, or pooled for reuse as another clip) reads as gone.
    flashrt::weak_ptr<flashrt::character> m_clip;
    Flumex* m_flumex = nullptr;
    bool m_visible = false;
    /// `MainMenuWidget` and `MainMenuFirstStartWidget`: set until their first `Show`.
    bool m_fadeInOnce = false;
};
