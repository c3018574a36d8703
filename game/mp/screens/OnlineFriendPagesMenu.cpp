/*
 * Pages, selects and dispatches events for a friend list whose contents come from a derived screen
 * through virtual methods. DeterminePageCount has to run before ShowFriendsPage, which relies on
 * the stored page count. HandleEvent turns a release into a row selection, an action, a page turn
 * or leaving; row events are turned into friend indices with the current page.
 */
#include "game/mp/screens/OnlineFriendPagesMenu.h"

#include "game/mp/screens/OnlinePaging.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"

#include <cstdio>

namespace
{
const int kDeviceBackEvent = 442;
} // namespace

namespace Menus
{
OnlineFriendPagesMenu::OnlineFriendPagesMenu(const char* name, const sFriendPageSetup& setup)
    : MenuState(name), m_setup(setup)
{
}

std::string OnlineFriendPagesMenu::IntToString(int value)
{
    // Large enough for a 32-bit int: -2147483648 takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return text;
}

void OnlineFriendPagesMenu::SetButtonState(int event, int state)
{
    OnlinePaging::SetButtonState(m_widgets, event, state);
}

void OnlineFriendPagesMenu::ClearScreen()
{
    for (int r = 0; r < kRows; ++r)
    {
        HideRow(r);
        SetButtonState(m_setup.firstRowEvent + r, 4);
    }
}

// Leaves m_pageCount and m_selectedFriend as they are; only the rows and the current page are
// reset.
void OnlineFriendPagesMenu::LeaveScreen()
{
    ClearScreen();
    m_currentPage = 0;
}

void OnlineFriendPagesMenu::DeterminePageCount()
{
    m_pageCount = OnlinePaging::PageCount(FriendCount());
    if (m_pageCount >= 2)
        for (int event : {m_setup.previousEvent, m_setup.nextEvent})
        {
            SetButtonState(event, 1);
            SetButtonState(event, 0);
        }
}

void OnlineFriendPagesMenu::ShowFriendsPage()
{
    FlashManager* manager = FlashManager::GetInstance();
    if (m_pageCount < 1)
    {
        ClearScreen();
        manager->SetVisible(m_setup.pageLabel, false, false);
        return;
    }
    // TurnPage can leave -1 or m_pageCount here, so the page is wrapped before it is used to find
    // the first friend.
    m_currentPage = OnlinePaging::WrapPage(m_currentPage, m_pageCount);
    ClearScreen();
    const int count = FriendCount();
    // With six rows a page and 8 friends, page 1 starts at friend 6 and shows friends 6 and 7; the
    // other rows stay cleared.
    const int first = m_currentPage * OnlinePaging::kRowsPerPage;
    for (int i = first; i < count && i < first + OnlinePaging::kRowsPerPage; ++i)
    {
        const int row = FriendRow(i);
        SetButtonState(m_setup.firstRowEvent + row, 0);
        ShowFriend(i, row);
    }
    manager->SetText(m_setup.pageLabel, OnlinePaging::PageLabel(m_currentPage, m_pageCount).c_str(), false);
    manager->SetVisible(m_setup.pageLabel, true, false);
}

int OnlineFriendPagesMenu::GetSelectedFriendIndex(int event) const
{
    if (event < m_setup.firstRowEvent || event >= m_setup.firstRowEvent + kRows)
        return -1;
    // With six rows a page, the third row on page 1 gives 2 + 6 = 8. That is a friend only if
    // there are at least 9, and an empty row gives -1.
    const int index = event - m_setup.firstRowEvent + m_currentPage * OnlinePaging::kRowsPerPage;
    return index >= 0 && index < FriendCount() ? index : -1;
}

void OnlineFriendPagesMenu::SelectOne(int event)
{
    const int chosen = GetSelectedFriendIndex(event);
    if (chosen == -1)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    if (chosen == m_selectedFriend)
    {
        manager->SetVisible(RowHighlight(FriendRow(chosen)).c_str(), false, false);
        m_selectedFriend = -1;
    }
    else
    {
        manager->SetVisible(RowHighlight(FriendRow(chosen)).c_str(), true, false);
        if (m_selectedFriend != -1)
            manager->SetVisible(RowHighlight(FriendRow(m_selectedFriend)).c_str(), false, false);
        m_selectedFriend = chosen;
    }
    // State 0 enables the button and 1 disables it. The -1 test comes first, so CanAct is never
    // asked about a missing friend.
    SetButtonState(m_setup.actionEvent, m_selectedFriend != -1 && CanAct(m_selectedFriend) ? 0 : 1);
}

// The step is added without a range check, as ShowFriendsPage wraps it. The selection is dropped
// after the turn because highlights belong to rows, which now show other friends.
void OnlineFriendPagesMenu::TurnPage(int step, int event)
{
    if (m_setup.pageSound)
        PlayMenuSound(m_setup.pageSound);
    m_currentPage += step;
    ShowFriendsPage();
    SetButtonState(event, 0);
    DeselectOne();
}

void OnlineFriendPagesMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    const int id = event.m_eventId;
    if (id == m_setup.backEvent || id == kDeviceBackEvent)
    {
        // Runs before the pop, so the next visit starts at the first page.
        LeaveScreen();
        PlayMenuSound(m_setup.backSound);
        FlashManager::GetInstance()->PopMenu(false);
    }
    else if (id >= m_setup.firstRowEvent && id < m_setup.firstRowEvent + kRows)
        SelectOne(id);
    else if (id == m_setup.actionEvent)
        Act();
    else if (id == m_setup.previousEvent)
        TurnPage(-1, m_setup.previousEvent);
    else if (id == m_setup.nextEvent)
        TurnPage(1, m_setup.nextEvent);
}
} // namespace Menus
