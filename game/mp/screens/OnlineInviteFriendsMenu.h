#pragma once

#include "game/mp/screens/OnlineFriendPagesMenu.h"

#include <string>

namespace Menus
{
/// The invite-friends screen of the multiplayer in-game menu, registered as
/// "OnlineInviteFriendsMenu": the signed-in player's friends of the online service, six to a page
/// with a status icon each; one selected friend is sent an invitation message. The rows show the
/// friends service's last list whenever a page is shown.
class OnlineInviteFriendsMenu : public OnlineFriendPagesMenu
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

    OnlineInviteFriendsMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;

    /// The selection removed; the invite button disabled.
    void DeselectOne() override;

protected:
    int FriendCount() const override;
    void HideRow(int row) override;
    const std::string& RowHighlight(int row) const override { return m_rows[row].highlight; }
    void ShowFriend(int index, int row) override;
    void Act() override { SendInvitation(); }

private:
    void SendInvitation();

    sInviteFieldData m_rows[kRows];
};
} // namespace Menus
