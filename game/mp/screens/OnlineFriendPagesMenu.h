#pragma once

#include "game/ui/menus/MenuState.h"

#include <string>

namespace Menus
{
/// A screen listing the signed-in player's friends six to a page: one row button per friend, page
/// arrows that wrap, a page label, one selected friend, and an action button that the selection
/// enables. The screen says how many friends there are, which clips a row has and how a friend
/// fills its row; paging, selection and the release events are handled here for every such screen.
/// Handles every release at once.
class OnlineFriendPagesMenu : public MenuState
{
public:
    static constexpr int kRows = 6;

    /// Events, clips and sounds of one screen.
    struct sFriendPageSetup
    {
        /// Row r (0..5) releases `firstRowEvent + r`.
        int firstRowEvent;
        int actionEvent;
        int previousEvent;
        int nextEvent;
        int backEvent;
        const char* pageLabel;
        const char* backSound;
        /// Played when an arrow turns the page; null for none.
        const char* pageSound;
    };

    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    /// Release phase only: back (or the device back key) leaves the screen, a row selects, the
    /// action button acts, the arrows turn the page.
    void HandleEvent(const SEventInfo& event) override;

    /// Hides every row's clips and row button.
    void ClearScreen();
    /// Clears the rows and goes back to the first page for the next visit.
    void LeaveScreen();
    /// The page count of the friends; from two pages on, each arrow is set to state 1, then 0.
    void DeterminePageCount();
    /// Shows the current page, wrapped into range: rows cleared, each friend of the page in its
    /// row, the page label written and shown. Without pages the label is hidden.
    void ShowFriendsPage();
    /// The index of the friend in the row of a row event, or -1.
    int GetSelectedFriendIndex(int event) const;
    /// A row tapped: selects its friend, moves the selection, or removes it when it is the same.
    /// The action button is enabled exactly while a friend that `CanAct` is selected.
    void SelectOne(int event);
    virtual void DeselectOne() = 0;
    static std::string IntToString(int value);

    int GetCurrentPage() const { return m_currentPage; }
    int GetPageCount() const { return m_pageCount; }
    int GetSelectedFriend() const { return m_selectedFriend; }

protected:
    OnlineFriendPagesMenu(const char* name, const sFriendPageSetup& setup);

    /// The number of friends the pages show.
    virtual int FriendCount() const = 0;
    /// The row friend `index` is shown in.
    virtual int FriendRow(int index) const { return index % kRows; }
    /// Hides the clips of row `row`.
    virtual void HideRow(int row) = 0;
    /// The highlight clip of row `row`.
    virtual const std::string& RowHighlight(int row) const = 0;
    /// Writes friend `index` into row `row`, whose button is already shown.
    virtual void ShowFriend(int index, int row) = 0;
    /// Whether selecting friend `index` enables the action button.
    virtual bool CanAct(int /*index*/) const { return true; }
    /// The action button released.
    virtual void Act() = 0;

    void SetButtonState(int event, int state);

    const sFriendPageSetup m_setup;
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_selectedFriend = -1;

private:
    void TurnPage(int step, int event);
};
} // namespace Menus
