#pragma once

#include "game/ui/menus/MenuState.h"

#include <string>
#include <vector>

namespace Menus
{
/// The join-a-friend screen, registered as "OnlineJoinFriendsMenu": the signed-in player's friends
/// of the online service, six to a page, each marked as in a game when a lobby room carries its
/// name. Selecting such a friend enables join, which joins the friend's room and hands over to
/// "OnlineConnectToServer". Handles every release at once.
class OnlineJoinFriendsMenu : public MenuState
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
    static constexpr int kRows = 6;

    OnlineJoinFriendsMenu();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    void HandleEvent(const SEventInfo& event) override;

    void ClearScreen();
    void LeaveScreen();
    void DeterminePageCount();
    void ShowFriendsPage();
    /// The friend record index of the friend in the row of a row event (366..371), or -1.
    int GetSelectedFriendIndex(int event) const;
    void SelectOne(int event);
    void DeselectOne();
    static std::string IntToString(int value);

    int GetCurrentPage() const { return m_currentPage; }
    int GetPageCount() const { return m_pageCount; }
    int GetSelectedFriend() const { return m_selectedFriend; }
    const std::vector<sFriendData>& GetFriends() const { return m_friends; }

private:
    /// Marks every friend whose name a listed room carries with the first such room.
    void MatchFriendsToRooms();
    void JoinSelectedFriend();
    void TurnPage(int step, int event);
    /// Join enabled exactly when the selected friend has a room.
    void UpdateJoinButton();

    sFieldData m_rows[kRows];
    std::vector<sFriendData> m_friends;
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_selectedFriend = -1;
    bool m_matched = false;
};
} // namespace Menus
