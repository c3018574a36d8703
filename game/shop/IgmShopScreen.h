#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The pause screen of the current game: "MpInGameMenu" in a multiplayer game, else
/// "InGameMenuState".
const char* ReturnRightIgmMenuName();
/// Pops menus while one is on top whose name contains neither `name` nor `other`; a matching top
/// menu stays.
void GoToPrevFlashMenuInStack(const char* name, const char* other);
/// Leaves the menus for play: with the in-game menu state on top, pops to the pause screen, saves
/// the settings and pops that game state; with the gameplay state on top, pops the menus to "Hud";
/// otherwise nothing.
void ReturnToGame();

/// Base of the in-game shop's screens: the side bar that leads to the other pause-menu screens
/// (options, resume, shop, and loadout plus invite friends or restart), the money in "txt_credits",
/// and focus loss. Whether the screen belongs to a multiplayer game is decided once, when it is
/// built.
class IgmShopScreen : public MenuState
{
public:
    /// When a side-bar action plays "sfx_menu_confirm".
    enum ESideBarSound
    {
        SIDEBAR_SOUND_NONE,
        SIDEBAR_SOUND_FIRST,
        SIDEBAR_SOUND_LAST
    };

    /// Side-bar event ids.
    enum
    {
        EVENT_BACK = 20,
        EVENT_RESTART = 21,
        EVENT_OPTIONS = 24,
        EVENT_SHOP = 70,
        EVENT_LOADOUT = 213,
        EVENT_INVITE_FRIENDS = 214,
        EVENT_RESUME = 217,
        EVENT_DEVICE_BACK = 442
    };

    /// Menu widgets of the side bar.
    enum
    {
        WIDGET_BUTTONS_SP = 19,
        WIDGET_BUTTONS_MP = 20
    };

    /// Answers true and does nothing else.
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    /// The base focus loss, hides "widgetIGM", unregisters every widget and gives up the events.
    void LostFocus() override;

    /// Writes the economy's money into "txt_credits", digit-grouped, at most 31 characters.
    static void ShowMoney();
    /// The match manager exists and reports a multiplayer game.
    static bool IsMultiplayerGame();
    bool IsMultiplayerScreen() const { return m_bMultiplayer; }

protected:
    explicit IgmShopScreen(const char* name);

    /// Appends a `FlashButton` to the screen's widgets (no letter spacing, no Korean shrink).
    FlashButton* AddButton(const char* clip, int eventId, const char* labelClip, int labelId);
    /// Appends menu widget 20 in a multiplayer game, else 19.
    void AddSideBarWidget();
    /// Appends the side bar's buttons: options, resume, shop, then loadout and invite friends in a
    /// multiplayer game or restart in single player.
    void AddSideBar();
    /// The invite-friends button (when registered) is disabled over Bluetooth or local Wi-Fi and
    /// normal in an online match.
    static void RefreshInviteButton();
    /// Carries out side-bar event `eventId` (21, 24, 70, 213, 214, 217) with "sfx_menu_confirm" at
    /// the given time; false for any other event.
    static bool DoSideBarAction(int eventId, ESideBarSound sound);

    bool m_bMultiplayer = false;
};
} // namespace Menus
