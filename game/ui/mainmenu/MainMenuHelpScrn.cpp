/*
 * Shows help pages one at a time and lets two arrows turn them in a ring. The page lists are
 * fetched at construction; turning moves m_currentPage, and DisplayHelpMessage then rebuilds both
 * text fields from the string ids of that page. LostFocus leaves the index alone, so GotFocus
 * redraws the page the player left. The screen is the event handler from GotFocus until LostFocus.
 */
#include "game/ui/mainmenu/MainMenuHelpScrn.h"

#include "game/objects/GameText.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/HelpPages.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <string>

namespace
{
const int kHelpWidget = 32;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kArrowLeftEvent = 285;
const int kArrowRightEvent = 286;
const int kBackLabelString = 86;
// Paragraph about the tilt controls, shown only on devices with a gyroscope.

} // namespace

namespace Menus
{
MainMenuHelpScrn::MainMenuHelpScrn()
    : MenuState("MainMenuHelpScrn"), m_title("txt_help_title", false), m_body("txt_help_content", false)
{
    m_widgetIds.push_back(kHelpWidget);
    // Kept in a member as well as in the widget list, because both focus methods change its state.
    m_back = new FlashButton("btn_back", kBackEvent, "txt_back", kBackLabelString, false, false);
    m_widgets.push_back(m_back);
    m_widgets.push_back(new FlashButton("btn_arrow_help_l", kArrowLeftEvent, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_help_r", kArrowRightEvent, nullptr, -1, false, false));
    InitHelpMessages();
}

void MainMenuHelpScrn::InitHelpMessages()
{
    // The gyroscope is asked about only when this runs, so the number of pages does not change
    // while the player turns them. The assignment replaces the list, so a second call would not
    // double the pages.
    m_pages = HelpPages(UI_HasGyroscope());
}

void MainMenuHelpScrn::DisplayHelpMessage(int page)
{
    // Tested while the number is still signed: a negative page cast to std::size_t would become a
    // huge index. A refused page leaves the old text in place.
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return;
    const bool upper = GetGameLanguage() == ELANG_FR;
    std::string body;
    bool first = true;
    // The ids {10, 11, 12} put text 10 in the title and texts 11 and 12 in the body, each followed
    // by a line break. A page with a title alone clears the body.
    for (int id : m_pages[static_cast<std::size_t>(page)])
    {
        char text[kMenuTextSize];
        CopyWidgetString(text, sizeof text, id, upper);
        if (first)
        {
            m_title.SetText(text, true);
            first = false;
            continue;
        }
        body += text;
        body += "\n";
    }
    m_body.SetText(body.c_str(), true);
}

void MainMenuHelpScrn::GoForward()
{
    if (m_pages.empty())
        return;
    const int last = static_cast<int>(m_pages.size()) - 1;
    // With four pages last is 3, so 2 goes to 3 and 3 goes to 0.
    m_currentPage = m_currentPage >= last ? 0 : m_currentPage + 1;
    DisplayHelpMessage(m_currentPage);
}

void MainMenuHelpScrn::GoBackward()
{
    if (m_pages.empty())
        return;
    const int last = static_cast<int>(m_pages.size()) - 1;
    // With four pages 0 goes to 3 and 3 goes to 2. Without the empty test above, last would be -1
    // and so would the new index.
    m_currentPage = m_currentPage <= 0 ? last : m_currentPage - 1;
    DisplayHelpMessage(m_currentPage);
}

void MainMenuHelpScrn::GotFocus()
{
    MenuState::GotFocus();
    m_title.SetVisible(true);
    m_body.SetVisible(true);
    DisplayHelpMessage(m_currentPage);
    // LostFocus hid the back button; the detour through the disabled state shows it again.
    m_back->SetState(FlashEventableObject::STATE_DISABLED);
    m_back->SetState(FlashEventableObject::STATE_NORMAL);
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("mc_lines", false, false);
    manager->SetVisible("mc_eagle", false, false);
    manager->SetVisible("mc_circle", false, false);
    if (FlashEventManager* events = manager->GetEvManager())
        events->SetHandler(this);
}

void MainMenuHelpScrn::LostFocus()
{
    MenuState::LostFocus();
    m_back->SetState(FlashEventableObject::STATE_HIDDEN);
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void MainMenuHelpScrn::Update()
{
    MenuState::Update();
}

void MainMenuHelpScrn::HandleEvent(const SEventInfo& event)
{
    // Earlier phases of a touch are ignored, so one tap turns one page.
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kBackEvent:
    case kDeviceBackEvent:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    case kArrowLeftEvent:
        GoBackward();
        PlayMenuSound("sfx_menu_confirm");
        break;
    case kArrowRightEvent:
        GoForward();
        PlayMenuSound("sfx_menu_confirm");
        break;
    default:
        break;
    }
}
} // namespace Menus
