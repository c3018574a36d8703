#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

class FlashArrowMenu;
class FlashMultiTextButton;

namespace Menus
{
/// The online custom game, registered as "OnlineAdvancedMenu": the player picks a map on a sliding
/// strip and the game type, time limit, score limit, players, aim assist and friends-only, then
/// creates a lobby room with them or searches the lobby's rooms with them as conditions. Each
/// choice goes at once into the match's game details and the settings' remembered online choices
/// (-1 is "any"). While the player is still in the room of the last match the screen shows that
/// room's settings, locks them, and create changes the room instead of making a new one.
class OnlineAdvancedMenu : public MenuState
{
public:
    enum
    {
        EVENT_BACK = 227,
        EVENT_SLIDE = 419,
        EVENT_FORWARD = 420,
        EVENT_BACKWARD = 421,
        EVENT_GAME_TYPE = 422,
        EVENT_TIME_LIMIT = 423,
        EVENT_SCORE_LIMIT = 424,
        EVENT_PLAYERS = 425,
        EVENT_AIM_ASSIST = 426,
        EVENT_FRIENDS_ONLY = 427,
        EVENT_NEXT = 428,
        EVENT_CREATE = 429,
        EVENT_JOIN = 430,
        EVENT_RESET = 431,
        EVENT_DEVICE_BACK = 442
    };

    OnlineAdvancedMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }

    /// "txt_mapname_online": string 1310 for any map (-1), else the map's in-game-menu name.
    void SetLevelNameField(int map);
    /// Selector index 0 hides both game-type icons, 1 shows free-for-all, 2 team deathmatch.
    void ShowGameTypeIcons(int index);
    /// Shows (string 810) or hides the unranked-games note; nothing when it already is so.
    void ShowUnrankedGamesStr(bool show);
    /// Enables or disables the selectors, friends-only and join, and shows or hides join.
    void EnableGameCustomization(bool enable);
    /// False while a finger drags the map strip.
    bool CanPressBtn() const;
    /// The labels of next, create and join, and those of the three buttons that are not hidden
    /// made visible.
    void ShowTexts();
    /// Selects the remembered choices (or, still in a room, the room's) and writes them into the
    /// match's game details.
    void SetMultiplayerValues();
    /// Every selector and the strip back to their first entries; the game details and the settings
    /// keep their values.
    void ResetScreen();

    FlashArrowMenu* GetMapStrip() const;
    /// The selector of event 422..427, or null.
    FlashMultiTextButton* GetSelector(int eventId) const;
    bool IsUnrankedNoteShown() const { return m_unrankedShown; }

private:
    /// The map of the item the strip rests on or glides to, into the details and the settings.
    void TakeStripMap();
    void StepSelector(int eventId);
    /// Creates the room (or changes the room still held) and opens the connect screen.
    void CreateRoom();
    /// Replaces the lobby's search conditions by the chosen values and opens the server list.
    void SearchRooms();
    void Back(int eventId);

    /// Position of the map strip in `m_widgets`; -1 until the first focus.
    int m_stripPosition = -1;
    bool m_textsPending = false;
    FlashCharacter m_unrankedNote;
    bool m_unrankedShown = false;
    FlashButton* m_pBack = nullptr;
    FlashButton* m_pNext = nullptr;
    FlashButton* m_pJoin = nullptr;
    FlashButton* m_pCreate = nullptr;
    FlashButton* m_pReset = nullptr;
    FlashMultiTextButton* m_pGameType = nullptr;
    FlashMultiTextButton* m_pTimeLimit = nullptr;
    FlashMultiTextButton* m_pScoreLimit = nullptr;
    FlashMultiTextButton* m_pPlayers = nullptr;
    FlashMultiTextButton* m_pAimAssist = nullptr;
    FlashMultiTextButton* m_pFriendsOnly = nullptr;
};
} // namespace Menus
