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
    /// Switches multiplayer off: the return-menu selector and the transport kind become 0 and the
    /// sounds stop over 100 ms. Returns 1.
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
