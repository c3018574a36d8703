#pragma once

#include "app/gxGameState.h"
#include "game/objects/IEventRecv.h"

class CLevel;
class LoadingFX;

/// Covers work on a loaded level: a level or checkpoint restart, or a switch to another zone
/// group. Fades the frozen gameplay picture to black over 500 ms, shows the in-game loading movie
/// while the level reloads its zones a time slice per frame, then restores the play state (restart)
/// or just goes (zone-group reload). It removes itself inside its own `Update`. Main thread only.
class GS_IngameLoading : public gxGameState, public IEventRecv
{
public:
    /// `restart`: true for a level or checkpoint restart, false for a zone-group reload.
    explicit GS_IngameLoading(bool restart);
    ~GS_IngameLoading() override = default;

    bool isKindOf(int kind) const override;
    int Create() override;
    /// Unloads and deletes the movie.
    void Release() override;
    void Update() override;
    void Render() override;
    void Resume() override {}
    void onEvent(const IEvent*, const EventManager*) override {}

    /// "loading%02d.tga" of a single-player level index: the index plus 1, at most 12; -1 gives 00.
    static const char* GetLoadingPictureName(int levelIndexSP, char* out, int size);
    /// The black overlay's alpha after `elapsedMs` of fading.
    static int GetOverlayAlpha(int elapsedMs);

    /// Length of the fade to black before any reload work, in milliseconds.
    static constexpr int kFadeMs = 500;

    int m_startPoint = -1;
    CLevel* m_level = nullptr;
    bool m_bRestart = false;
    int m_elapsedMs = 0;
    LoadingFX* m_loadingFX = nullptr;

private:
    /// Pops states down to the gameplay state; logged when the stack holds none.
    static void PopToGameplay();
    /// Shows the Flash UI, releases the player's held controls and drops queued UI events.
    static void ReturnToPlay();
    /// Replaces the in-game movie, its widgets and its screens by new ones, the HUD pushed and
    /// hidden as the level loading state leaves them; nothing without an in-game movie.
    static void RebuildHud();
    void FinishRestart();
    void FinishReload();
};
