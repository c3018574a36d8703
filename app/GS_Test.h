#pragma once

#include "app/gxGameState.h"

class CLevel;

/// The state in which the game is played (kind 1): runs the level every frame and, in a
/// multiplayer match, drives the match's traffic, watches the connection and ends the match. The
/// loading state creates it, hands it the finished level and pushes it on an empty stack.
class GS_Test : public gxGameState
{
public:
    GS_Test() = default;
    /// Deletes the level the state still holds (a state deleted without `Release`, such as one
    /// never pushed), unless a newer level has replaced and deleted it already.
    ~GS_Test() override;

    bool isKindOf(int kind) const override { return kind == 1; }
    /// Resumes the sounds; in a match starts the frame's messages, then shows the connection-lost
    /// notice when the online lobby dropped the link, else the weapon selection menu. Returns 0.
    int Create() override;
    /// Deletes the level, returns the Flash front end to its in-between state (2) and lets the
    /// driver free what nothing holds any more.
    void Release() override;
    void Update() override;
    /// The level, then an empty 2D pass.
    void Render() override;
    /// Re-arms the handling of the player's death.
    void Resume() override { m_bDeathHandled = false; }

    /// Multiplayer frames between two connectivity updates, less one: the counter runs 0..71.
    static constexpr int kConnectivityFrames = 70;
    /// The frame of the counter on which network availability is asked.
    static constexpr int kNetworkCheckFrame = 35;

    /// The running level; owned: deleted by `Release` or, failing that, by the destructor.
    CLevel* m_level = nullptr;
    /// The single-player death has been turned into an end-of-level request.
    bool m_bDeathHandled = false;
    /// Multiplayer frame counter for the periodic connectivity update.
    int m_mpFrameCounter = 0;

private:
    /// The multiplayer connection watch and the match's incoming traffic; false when it pushed the
    /// connection-lost state, which ends the frame's update.
    bool UpdateMatchConnection();
    /// The match's outgoing traffic, position sync and end after the level's update.
    void UpdateMatchAfterLevel();
};
