#pragma once

#include "app/gxGameState.h"
#include "game/objects/IEventRecv.h"

#include <string>

class LoadingFX;

/// The first game state: shows the start-up movie at once and, while it plays, runs the
/// application's five start-up stages on later frames (updates 8, 13, 18, 23 and 28), then puts the
/// Flash main menu in its own place (update 33). The Flash UI is hidden while it is on top.
class GS_Logo : public gxGameState, public IEventRecv
{
public:
    GS_Logo() = default;
    ~GS_Logo() override;

    bool isKindOf(int kind) const override;
    /// Stage 0, no delay; hides the Flash UI. Returns 1.
    int Create() override;
    /// Unloads and deletes the movie (glyph caches cleared, unused driver resources freed), then
    /// clears the Flash UI's interrupted mark and shows it again.
    void Release() override;
    void Update() override;
    /// Draws the movie over the whole screen when it has a root.
    void Render() override;
    void Resume() override {}
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// The start-up movie; null before the first update and after `Release`.
    LoadingFX* GetLoadingFX() const { return m_loadingFX; }

    /// Next start-up step: 0 build the movie, 1..5 the stages, 6 leave.
    int m_stage = 0;
    /// Frames counted between two stages.
    int m_delay = 0;

private:
    /// The movie file for this screen: the 1024 x 600 (or other size) loading movie when the data
    /// has it, else "mm_loading_android.swf".
    static std::string ChooseMovie();
    void BuildMovie();
    void RunStage();
    void DestroyMovie();

    LoadingFX* m_loadingFX = nullptr;
};
