#pragma once

#include "app/gxGameState.h"
#include "game/objects/IEventRecv.h"
#include "game/ui/widgets/FlashCharacter.h"

class CLevel;

/// The front end: the Flash menu screens over a small background level that keeps running behind
/// them. Each time it is created it decides which screens to open (title screen, credits, first
/// start or main menu, options, the multiplayer screens to return to, a pending disconnect
/// message). Owns its background level.
class GS_FlashMainMenu : public gxGameState, public IEventRecv
{
public:
    /// With `loadLevel`, `Create` loads the background level itself and re-applies the screen
    /// orientation; otherwise the level is handed over with `SetLevel` before the push.
    explicit GS_FlashMainMenu(bool loadLevel);
    /// Resets the video driver's material to the default one, lets the driver free unused
    /// resources and releases the debug text.
    ~GS_FlashMainMenu() override;

    bool isKindOf(int kind) const override;
    int Create() override;
    void Release() override;
    void Update() override;
    void Render() override;
    void Resume() override;
    void onEvent(const IEvent* event, const EventManager* manager) override {}

    /// The title screen and the credits stop the background level while they have the focus.
    void StopUpdateAndRender() { m_bUpdateAndRender = false; }
    void StartUpdateAndRender() { m_bUpdateAndRender = true; }
    bool IsUpdateAndRender() const { return m_bUpdateAndRender; }

    /// Hands over a loaded background level; the state owns it from then on.
    void SetLevel(CLevel* level) { m_level = level; }
    CLevel* GetLevel() const { return m_level; }

    /// Creates a menu level, stops every sound, clears the start point, makes a fresh active
    /// camera and starts loading "main_menu.lvc". The caller owns the level.
    static CLevel* StartBackgroundLevel();

    /// Open the title screen the next time the state is created (set by start-up).
    static bool s_showIntro;
    /// Open the credits the next time the state is created (set when the game is finished).
    static bool s_showCredits;
    /// Tell the player that a level could not be loaded the next time the state is created (set
    /// by the loading state when the data set lacks the level's file or cannot read it).
    static bool s_levelUnreadable;
    /// False when a menu state is constructed, true after its `Resume`.
    static bool s_isResumeFlashMenu;

private:
    /// Opens the screens of a multiplayer return code, or heads back to the online room.
    void OpenMultiplayerScreens();
    void ReturnToOnlineRoom();
    /// Loads the background level to its end at once, initialises it and disables its player.
    void LoadLevelNow();

    CLevel* m_level = nullptr;
    bool m_bUpdateAndRender = true;
    bool m_bLoadLevel = false;
    FlashCharacter m_debugText;
};
