#pragma once

#include "game/ui/menus/MenuState.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <vector>

class FlashButton;

namespace Menus
{
/// The main-menu help screen, registered as "MainMenuHelpScrn": a ring of pages, each a title and
/// paragraphs of the string pack, turned by two arrow buttons. The page shown last is kept between
/// visits.
class MainMenuHelpScrn : public MenuState
{
public:
    MainMenuHelpScrn();

    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    using MenuState::Update;
    int Notify(const MenuWidget* /*widget*/, int /*code*/) override { return 0; }
    void HandleEvent(const SEventInfo& event) override;

    /// Appends the fixed pages to the page list (once, at construction).
    void InitHelpMessages();
    /// Writes page `page` into the title and body fields; nothing outside the page list.
    void DisplayHelpMessage(int page);
    /// The next page, wrapping from the last to the first; nothing without pages.
    void GoForward();
    /// The previous page, wrapping from the first to the last; nothing without pages.
    void GoBackward();

    int GetCurrentPage() const { return m_currentPage; }
    /// The string ids of every page: the title first, then the paragraphs.
    const std::vector<std::vector<int>>& GetPages() const { return m_pages; }

private:
    FlashCharacter m_title;
    FlashCharacter m_body;
    int m_currentPage = 0;
    std::vector<std::vector<int>> m_pages;
    FlashButton* m_back = nullptr;
};
} // namespace Menus
