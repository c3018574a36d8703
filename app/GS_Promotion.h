#pragma once

#include "app/gxGameState.h"

/// Entered by the main menu's more-games button (kind 25): on its first update it stops the sounds
/// and goes back to the main menu.
class GS_Promotion : public gxGameState
{
public:
    bool isKindOf(int kind) const override { return kind == 25; }
    int Create() override { return 1; }
    /// Stops the sounds once, then empties the state stack and pushes the main menu's loading.
    void Update() override;
    void Render() override {}

    bool m_bSoundsStopped = false;
};
