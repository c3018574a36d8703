#pragma once

#include "game/ui/menus/MenuState.h"

#include <string>

namespace Menus
{
/// The invite-friends screen of the multiplayer in-game menu, registered as
/// "OnlineInviteFriendsMenu": the signed-in player's friends of the online service, six to a page
/// with a status icon each; one selected friend is sent an invitation message. Handles every
/// release at once; the rows show the friends service's last list whenever a page is shown.
class OnlineInviteFriendsMenu : public MenuState
{
public:
    /// Clips of one friend row.
    struct sInviteFieldData
    {
        std::string nameText;
        std::string highlight;
        /// Status icons: friend state 2, any other state, state 3.
        std::string iconOk;
        std::string iconNo;
        std::string iconUn;
    };
    static constexpr int kRows = 6;

    OnlineInviteFriendsMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    void HandleEvent(const SEventInfo& event) override;

    /// Hides every row's clips and row button.
    void ClearScreen();
    /// Clears the rows and goes back to the first page for the next visit.
    void LeaveScreen();
    void DeterminePageCount();
    void ShowFriendsPage();
    /// The friend list index of the friend in the row of a row event (355..360), or -1.
    int GetSelectedFriendIndex(int event) const;
    /// A row tapped: selects its friend, moves the selection, or removes it when it is the same.
    void SelectOne(int event);
    void DeselectOne();
    static std::string IntToString(int value);

    int GetCurrentPage() const { return m_currentPage; }
    int GetPageCount() const { return m_pageCount; }
    int GetSelectedFriend() const { return m_selectedFriend; }

private:
    void SendInvitation();
    void TurnPage(int step, int event);

    sInviteFieldData m_rows[kRows];
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_selectedFriend = -1;
};
} // namespace Menus
