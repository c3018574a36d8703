#pragma once

#include "game/mp/screens/OnlineFriendPagesMenu.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Menus
{
/// The join-a-friend screen, registered as "OnlineJoinFriendsMenu": the signed-in player's friends
/// of the online service, six to a page, each marked as in a game when a lobby room carries its
/// name. Selecting such a friend enables join, which joins the friend's room and hands over to
/// "OnlineConnectToServer".
class OnlineJoinFriendsMenu : public OnlineFriendPagesMenu
{
public:
    /// Clips of one friend row.
    struct sFieldData
    {
        std::string nameText;
        std::string highlight;
        std::string iconInGame;
        std::string iconNotInGame;
    };
    /// One friend as the screen knows it since its last focus.
    struct sFriendData
    {
        std::string name;
        bool inGame = false;
        /// Row of the page the friend is shown in (its index mod 6).
        int row = 0;
        /// Index of the friend's room in the lobby's room list, -1 for none.
        int room = -1;
    };

    OnlineJoinFriendsMenu();

    void GotFocus() override;
    void LostFocus() override;
    /// Once per focus, the first frame that sees a non-empty room list marks the friends found in
    /// it and selects the friend in row 1 of the page on screen.
    void Update() override;

    /// Only while a friend is selected: the selection removed, the join button disabled.
    void DeselectOne() override;

    const std::vector<sFriendData>& GetFriends() const { return m_friends; }

protected:
    int FriendCount() const override { return static_cast<int>(m_friends.size()); }
    int FriendRow(int index) const override { return m_friends[static_cast<std::size_t>(index)].row; }
    void HideRow(int row) override;
    const std::string& RowHighlight(int row) const override { return m_rows[row].highlight; }
    void ShowFriend(int index, int row) override;
    /// Join is enabled for a friend with a room.
    bool CanAct(int index) const override { return m_friends[static_cast<std::size_t>(index)].room != -1; }
    void Act() override { JoinSelectedFriend(); }

private:
    /// Marks every friend whose name a listed room carries with the first such room.
    void MatchFriendsToRooms();
    void JoinSelectedFriend();

    sFieldData m_rows[kRows];
    std::vector<sFriendData> m_friends;
    bool m_matched = false;
};
} // namespace Menus
