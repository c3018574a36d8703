#pragma once

#include "game/ui/menus/MenuState.h"

class FlashButton;
class FlashJoinGameTable;

namespace Menus
{
/// The online server list, registered as "OnlineServerList": the rooms a lobby search found, six
/// to a page, joined by selecting a row; refresh repeats the search.
class OnlineServerList : public MenuState
{
public:
    OnlineServerList();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 1; }
    void HandleEvent(const SEventInfo& event) override;

    void LocalizePage();
    void ShowTexts();
    void DeterminePageCount();
    void ShowTablePage();
    /// The lobby list index of the room in the table's selected row, or -1.
    int GetSelectedGame() const;

    int GetCurrentPage() const { return m_currentPage; }
    int GetPageCount() const { return m_pageCount; }
    int GetSelectedRoom() const { return m_selectedRoom; }

private:
    void SearchRooms();
    void TurnPage(int step, int event);
    FlashButton* ButtonOf(int event) const;

    FlashJoinGameTable* m_table = nullptr;
    /// Position of the join button in the widget list (the second).
    int m_joinIndex = 1;
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_selectedRoom = -1;
    bool m_listShown = false;
    int m_textsFlag = 0;
};
} // namespace Menus
