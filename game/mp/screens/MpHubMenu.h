#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// A hub of the multiplayer menus in the main-menu movie (the multiplayer and the local-game
/// screens): its texts stay hidden while its widget animates in, and once it is closing it pops
/// itself as soon as no menu widget animates any more.
class MpHubMenu : public MenuState
{
public:
    explicit MpHubMenu(const char* name) : MenuState(name) {}

    /// The base focus gain; the texts hidden until the widget has animated in, the logo hidden,
    /// closing cleared and this screen the handler of the widget events.
    void GotFocus() override;
    /// The base focus loss; the texts hidden until the next focus gain, every widget unregistered
    /// and the widget events given up.
    void LostFocus() override;
    /// The base frame; then the pop of a closing screen, or the texts shown once the widgets are
    /// still.
    void Update() override;
    using MenuState::Update;

    /// Sets the title text, shows or hides the title clip and every button of the screen.
    virtual void ShowTexts(bool show) = 0;

    bool IsClosing() const { return m_bClosing; }

protected:
    /// Takes the closed screen off the stack once its closing animations are over.
    virtual void PopClosed();

    bool m_bClosing = false;
    bool m_bTextsPending = true;
};
} // namespace Menus
