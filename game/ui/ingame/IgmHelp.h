#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <vector>

class FlashButton;

namespace Menus
{
/// The in-game help screen, registered as "IgmHelp": a ring of pages, each a heading and body
/// lines of the current string pack, turned by two arrow buttons. The page shown last is kept
/// between visits.
class IgmHelp : public MenuState
{
public:
    IgmHelp();

    void GotFocus() override;
    void LostFocus() override;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;

    /// Appends the fixed pages to the page table (once, at construction).
    void InitHelpMessages();
    /// Writes page `page` into the heading and body fields; with no pages both are hidden.
    void DisplayHelpMessage(int page);
    /// The next page, wrapping from the last to the first; nothing without pages.
    void GoForward();
    /// The previous page, wrapping from the first to the last; nothing without pages.
    void GoBackward();

    int GetCurrentPage() const { return m_currentPage; }
    /// The string ids of every page: the heading first, then the body lines.
    const std::vector<std::vector<int>>& GetPages() const { return m_pages; }

private:
    FlashCharacter m_heading;
    FlashCharacter m_body;
    std::vector<std::vector<int>> m_pages;
    int m_currentPage = 0;
    FlashButton* m_pBack = nullptr;
};
} // namespace Menus
