#pragma once

#include "app/gxGameState.h"
#include "game/objects/IEventRecv.h"

#include <string>

class CLevel;
class LoadingFX;

/// The way back to the front end: shows a loading movie, loads the background level over several
/// frames and then replaces the whole state stack with a new `GS_FlashMainMenu` that owns the
/// level. It deletes itself inside its own `Update` when it empties the stack.
class GS_MainMenuLoading : public gxGameState, public IEventRecv
{
public:
    GS_MainMenuLoading() = default;
    ~GS_MainMenuLoading() override;

    bool isKindOf(int kind) const override;
    int Create() override;
    void Release() override;
    void Update() override;
    void Render() override;
    void Pause() override {}
    void Resume() override {}
    void SwitchOrientation() override {}
    void onEvent(const IEvent* event, const EventManager* manager) override {}

    /// The loading movie for a screen of `width` x `height` among the files that exist.
    static std::string ChooseMovie(int width, int height);

private:
    /// 0 movie, 1 orientation, 2 level start, then loading.
    int m_step = 0;
    /// The level being loaded; handed to the new menu state.
    CLevel* m_level = nullptr;
    bool m_bLevelReady = false;
    LoadingFX* m_loadingFX = nullptr;
};
