#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The connecting screen of an online match, registered as "OnlineConnectToServer": walks the
/// lobby client through readiness and the launch (the room's creator waits for every player to be
/// ready and launches), then connects the match's transport to the game server the lobby assigned,
/// takes the game and player details from it and starts loading the map. Failures show their
/// confirmation dialog and take the player out of the room. One step a frame.
class OnlineConnectToServer : public MenuState
{
public:
    enum
    {
        STEP_IDLE = 0,
        /// Waiting for the room (joined, created or with its parameters changed).
        STEP_WAIT_ROOM = 1,
        /// Marking this player ready.
        STEP_READY = 2,
        /// The creator waits for every player to be ready, then launches.
        STEP_LAUNCH = 3,
        /// Waiting for the lobby to start the match on a game server.
        STEP_WAIT_START = 4,
        /// Connecting the transport to the game server.
        STEP_CONNECT = 5,
        /// Waiting for the game and player details.
        STEP_WAIT_DETAILS = 6,
        STEP_LOAD = 7,
        STEP_FAILED = 8
    };

    OnlineConnectToServer();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    void HandleEvent(const SEventInfo& event) override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }

    void UpdateInternalState();
    /// Reads the transport's messages from the game server.
    void HandleIncomingMessages();

    int GetStep() const { return m_step; }

private:
    void WaitRoom();
    void MarkReady();
    void Launch();
    void WaitStart();
    /// The creator's launch ended without a start: the room's settings go again on another map.
    void RelaunchOnAnotherMap();
    void Connect();
    void WaitDetails();
    void Load();
    /// Takes the player out of the room and shows confirmation kind `kind`.
    void Fail(int kind);

    int m_step = STEP_IDLE;
    bool m_gameDetailsReceived = false;
    bool m_playersReceived = false;
    /// The transport's device of the game server; -1 before the connect.
    int m_serverDevice = -1;
};
} // namespace Menus
