#pragma once

#include "app/gxGameState.h"

/// The in-game pause menu over the level (kind 2): the match keeps running under it in
/// multiplayer, the level stands still in single player.
class GS_InGameMenuFlash : public gxGameState
{
public:
    bool isKindOf(int kind) const override { return kind == 2; }
    /// Pushes "MpInGameMenu" in a match, else "InGameMenuState" with the sounds paused; plays the
    /// pause sound. Returns 1.
    int Create() override;
    /// Plays the unpause sound, resumes the sounds outside a match and pops the top menu.
    void Release() override;
    void Update() override;
    void Render() override;
};
