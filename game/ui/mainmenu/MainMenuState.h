#pragma once

#include "game/ui/menus/MenuState.h"

#include <vector>

class FlashButton;

namespace Menus
{
/// The main menu, registered as "MainMenu", shown while a campaign is saved: information, the
/// online service's web page, levels, options, new game, multiplayer and continue. Buttons act on
/// their release once every button has finished its animation.
class MainMenuState : public MenuState
{
public:
    MainMenuState();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;

    /// The web page of the online service for a language index: one per language for FR, DE, IT,
    /// SP, JP, KR, CN and BR, a social-network page for RU, the English page for the others.
    static const char* OnlineServiceAddress(int language);

protected:
    /// A hub registered as `name` showing menu widget `widgetId`, without buttons.
    MainMenuState(const char* name, int widgetId);

    /// Adds an own button (owned, in registration order).
    FlashButton* AddButton(const char* clip, int eventId, const char* labelClip, int labelId,
                           bool letterSpacing);
    /// The hub's focus steps up to and including becoming the event handler.
    void GotFocusCommon();
    /// The new-game button of this hub.
    virtual void OnNewGame();
    /// True for the hub of a first start (no levels, no continue).
    virtual bool IsFirstTime() const { return false; }

private:
    /// Loads the saved campaign's current level; nothing (logged) when it has no level.
    void Continue();

    std::vector<FlashButton*> m_buttons;
};
} // namespace Menus
