#pragma once

#include "app/gxGameState.h"
#include "game/objects/IEventRecv.h"

#include <string>

class CLevel;
class GS_Test;
class LoadingFX;

/// Turns a level file name into a running level: shows the loading movie with the level's texts,
/// builds the level a few records per frame, then waits for a tap (single player) or the server
/// (multiplayer) and replaces the whole stack with the gameplay state, which takes the level over.
/// It deletes itself inside its own `Update` when it empties the stack. Main thread only.
class GS_Loading : public gxGameState, public IEventRecv
{
public:
    GS_Loading() = default;
    /// Detaches from the touch presses and unloads the movie.
    ~GS_Loading() override;

    bool isKindOf(int kind) const override;
    int Create() override;
    void Release() override;
    void Update() override;
    void Render() override;
    void Resume() override {}
    /// A release on the screen once the level is loaded asks for the hand-off.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Builds the movie with every text for the current progress.
    void Load_LoadingFX();
    void Unload_LoadingFX();
    /// Ends the match communication and records why the match is abandoned.
    void Disconnect(int reason);
    /// Leaves for the main menu through its loading state.
    void HandleDisconnect();

    /// The loading picture of a level: "loadingMP%02d.tga" (multiplayer) or "loading%02d.tga" with
    /// the index plus 1, at most 12 in single player.
    static std::string GetLoadingPictureName(bool multiplayer, int levelIndex);
    /// True when a touch at (x, y) lies on a window of `width` x `height` (the size in use, so a
    /// 1280 x 800 screen is 1280 x 752) as the loading screen counts it.
    static bool IsTouchOnScreen(int x, int y, int width, int height);

    CLevel* m_level = nullptr;
    std::string m_levelFile;
    std::string m_levelLocation;
    int m_startPoint = -1;
    int m_step = 0;
    /// Set by the application when it is suspended while this state is on top.
    bool m_bRebuildMovie = false;
    LoadingFX* m_loadingFX = nullptr;
    std::string m_txtLoading = "txt";
    std::string m_txtTitle = "txt_title";
    std::string m_txtSituation = "txt_situation";
    std::string m_txtObjective = "txt_objective";
    GS_Test* m_gameplay = nullptr;
    int m_syncWaitMs = 0;
    int m_disconnectReason = 0;
    int m_levelIndex = 0;
    int m_continueDelayMs = 0;
    bool m_bLoaded = false;
    bool m_bContinue = false;

    /// Milliseconds a client waits for the server's start signal before it gives up.
    static constexpr int kClientSyncTimeoutMs = 30000;
    /// Minimum time between the end of loading and the hand-off, except for the first level.
    static constexpr int kContinueDelayMs = 1500;

private:
    /// Resolves the level index, location, ambience hold and loading picture.
    void ResolveLevel();
    /// Makes the movie and fills the texts that do not depend on the level record.
    void BuildMovie();
    void FillMatchTexts();
    void FillLevelTexts();
    /// Frees what an abandoned load built: the level and the gameplay state not yet pushed.
    void DisposeUnhandedLevel();
    /// Frees what the load built and replaces the whole state stack with the main menu's loading
    /// state. This state is deleted by it: nothing of it may be used afterwards.
    void ReturnToMenus();

    bool m_bMultiplayer = false;
    bool m_bAttached = false;
};
