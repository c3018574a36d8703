#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The Bluetooth join-game screen, registered as "JoinGameMenuBT": a waiting screen without
/// buttons that joins the single host reached over the Bluetooth link and then loads its map.
class JoinGameMenuBT : public MenuState
{
public:
    /// Join steps run by `UpdateInternalState`.
    enum
    {
        STEP_IDLE = 0,
        STEP_START = 1,
        STEP_WAIT_LINK = 2,
        STEP_WAIT_INFO = 3,
        STEP_LOAD = 4
    };

    JoinGameMenuBT();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& /*event*/) override {}
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }

    /// Reads the host's messages from the transport.
    void HandleIncomingMessage();
    void UpdateInternalState();

    int GetJoinStep() const { return m_joinStep; }

private:
    int m_joinStep = STEP_IDLE;
    bool m_gameInfoReceived = false;
    bool m_playerInfoReceived = false;
};
} // namespace Menus
