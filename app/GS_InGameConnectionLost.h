#pragma once

#include "app/gxGameState.h"

/// The modal notice that the multiplayer connection is gone (kind 49): switches multiplayer off,
/// keeps the frozen match on screen below it and shows the in-game confirmation dialog of kind
/// `m_modalType`, whose OK leads back to the main menu.
class GS_InGameConnectionLost : public gxGameState
{
public:
    GS_InGameConnectionLost() = default;

    bool isKindOf(int kind) const override { return kind == 49; }
    /// Online, sends the lobby out of its room and forgets the way back to it; puts the match's
    /// results into the multiplayer profile and saves it; records the usage event; switches
    /// multiplayer off (return-menu selector and transport kind 0, sounds stopped over 100 ms); then
    /// shows the confirmation dialog of kind `m_modalType`, replacing one already showing. Returns 1.
    int Create() override;
    /// Plays the wrong-answer sound, resumes the sounds outside a match and pops the top menu.
    void Release() override;
    /// The first update runs the state below once, so that its last frame completes.
    void Update() override;
    /// The state below.
    void Render() override;

    /// Keeps a dialog kind from 1 to 27; any other becomes 24.
    void SetModalType(int kind) { m_modalType = kind >= 1 && kind <= 27 ? kind : 24; }

    /// The confirmation dialog's kind.
    int m_modalType = 24;
    /// 1 once the state below has been updated.
    int m_updateCount = 0;
};
