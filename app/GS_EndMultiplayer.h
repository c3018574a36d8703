#pragma once

#include "app/gxGameState.h"
#include "engine/video/SColor.h"
#include "game/objects/IEventRecv.h"

/// The end of a multiplayer match (kind 14): the frozen level below fades to black while the
/// end-of-match countdown runs; the score menu reads the countdown and ends the match.
class GS_EndMultiplayer : public gxGameState, public IEventRecv
{
public:
    GS_EndMultiplayer() = default;

    bool isKindOf(int kind) const override { return kind == 14; }
    /// Starts the countdown (3000 ms, 10000 ms online), raises the settings' match-over flag and
    /// locks the score menu's input for 350 ms. Returns 1.
    int Create() override;
    /// Lowers the match-over flag and locks the input again for 350 ms.
    void Release() override;
    /// Counts the input lock and the countdown down by the frame time.
    void Update() override;
    /// The state below, then the overlay fading from transparent to black over the last 3000 ms.
    void Render() override;

    /// Listens to presses and moves without reacting, so that they reach no one below.
    void onEvent(const IEvent* /*event*/, const EventManager* /*manager*/) override {}

    int GetTimer() const { return m_timer; }

    /// Overlay colour once the fade has ended: opaque black.
    vitrel::video::SColor m_overlayTo = vitrel::video::SColor(0, 0, 0, 255);
    /// Overlay colour before the fade: fully transparent.
    vitrel::video::SColor m_overlayFrom = vitrel::video::SColor(0, 0, 0, 0);
    /// End-of-match countdown in milliseconds.
    int m_timer = 0;
    /// Online: the leaderboard upload has finished.
    bool m_bLeaderboardDone = false;
    /// Online: the lobby is back in its room state and idle.
    bool m_bReadyToLeave = false;
    /// While above 0 the score menu ignores its events; counts down while not negative.
    int m_inputLockMs = 350;
};
