#pragma once

#include "game/ui/menus/MenuState.h"

namespace Menus
{
/// The sign-in progress screen, registered as "OnlineLoggingInScrn". While it shows its progress
/// text it drives the sign-in one step a frame: account login, lobby server and friends, the
/// lobby connection, the player's own ranking, the saved progress reconciled with the leaderboard
/// and the avatar; then it replaces itself with "OnlineGameMenu". Failures show the confirmation
/// dialog's kinds 13 and 15 to 18.
class OnlineLoggingInScrn : public MenuState
{
public:
    /// The version the lobby login announces.
    static constexpr const char* kLobbyVersion = "1.0.0o";

    OnlineLoggingInScrn();

    void GotFocus() override;
    void LostFocus() override;
    void HandleEvent(const SEventInfo& event) override;
    void Update() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }

    /// One step of the sign-in.
    void UpdateInternalState();

    /// 1..7 while signing in; 0 before the first focus.
    int GetStep() const { return m_step; }
    /// The last error code of the social-service client read in step 2; -1 before one is read.
    int GetLastError() const { return m_lastError; }

private:
    /// New signed-in objects and lobby client from the sign-in's results; starts the connection.
    void ConnectToLobby();
    /// Asks for the player's avatar address.
    void RequestAvatar();
    /// Shows the downloaded avatar in the movie and keeps it as the player's leaderboard avatar.
    void ApplyAvatar();
    /// Replaces this screen with the online game menu.
    void Finish();

    int m_step = 0;
    int m_lastError = -1;
};
} // namespace Menus
