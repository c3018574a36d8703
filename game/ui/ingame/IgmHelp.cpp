/*
 * Runs a paged text screen over a table of string ids that is fetched once, at construction. The
 * arrow events move the page index and redraw through DisplayHelpMessage, which is also how
 * GotFocus brings back the page that was open last time. GotFocus makes this menu the event
 * manager's handler as its last step, and LostFocus takes that role away again.
 */
#include "game/ui/ingame/IgmHelp.h"

#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/HelpPages.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <string>

namespace
{

constexpr int kHelpWidget = 31;

constexpr int kEventBack = 20;
constexpr int kEventPrevious = 68;
constexpr int kEventNext = 69;
constexpr int kEventDeviceBack = 442;

constexpr int kBackLabelString = 86;
/// The body line about tilt controls, shown only on devices with a gyroscope.

} // namespace

namespace Menus
{

IgmHelp::IgmHelp()
    : MenuState("IgmHelp"), m_heading("txt_helpscreen_smalltitle", false),
      m_body("txt_helpscreen_content", true)
{
    m_widgetIds.push_back(kHelpWidget);
    m_pBack = new FlashButton("btn_igmback", kEventBack, "txt_back", kBackLabelString, false, false);
    m_widgets.push_back(m_pBack);
    m_widgets.push_back(new FlashButton("btn_arrow_helpscreen_l", kEventPrevious, nullptr, -1, false, false));
    m_widgets.push_back(new FlashButton("btn_arrow_helpscreen_r", kEventNext, nullptr, -1, false, false));
    InitHelpMessages();
}

void IgmHelp::InitHelpMessages()
{
    m_pages = HelpPages(UI_HasGyroscope());
}

void IgmHelp::DisplayHelpMessage(int page)
{
    if (m_pages.empty())
    {
        m_heading.SetVisible(false);
        m_body.SetVisible(false);
        return;
    }
    // An index outside the table leaves the texts already on screen untouched.
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return;
    // The first id of a page fills the heading and the rest are joined into the body, each
    // followed by a line break: ids {a, b, c} give heading a and a body of b and c on separate
    // lines. A page with a single id therefore empties the body.
    std::string body;
    bool first = true;
    for (int id : m_pages[static_cast<std::size_t>(page)])
    {
        char text[kMenuTextSize];
        CopyWidgetString(text, sizeof text, id, false);
        if (first)
        {
            m_heading.SetText(text, true);
            first = false;
            continue;
        }
        body += text;
        body += "\n";
    }
    m_body.SetText(body.c_str(), true);
}

void IgmHelp::GoForward()
{
    if (m_pages.empty())
        return;
    const int last = static_cast<int>(m_pages.size()) - 1;
    // With three pages, index 1 goes to 2 and index 2 goes to 0.
    m_currentPage = m_currentPage >= last ? 0 : m_currentPage + 1;
    DisplayHelpMessage(m_currentPage);
}

void IgmHelp::GoBackward()
{
    if (m_pages.empty())
        return;
    const int last = static_cast<int>(m_pages.size()) - 1;
    // With three pages, index 0 goes to 2.
    m_currentPage = m_currentPage <= 0 ? last : m_currentPage - 1;
    DisplayHelpMessage(m_currentPage);
}

void IgmHelp::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", true, false);
    // Both fields are shown before the page is written, because DisplayHelpMessage hides them
    // again when there are no pages.
    m_heading.SetVisible(true);
    m_body.SetVisible(true);
    DisplayHelpMessage(m_currentPage);
    // LostFocus hid the back button; the detour through the disabled state replays its look.
    m_pBack->SetState(FlashEventableObject::STATE_DISABLED);
    m_pBack->SetState(FlashEventableObject::STATE_NORMAL);
    for (const char* clip : {"mc_lines", "mc_eagle", "mc_circle"})
        manager->SetVisible(clip, false, false);
    manager->SetText("txt_helpscreen_title", "TO DO", false);
    manager->GetEvManager()->SetHandler(this);
}

void IgmHelp::HandleEvent(const SEventInfo& event)
{
    // Events of the other phases are dropped here, so a touch that reports several phases turns
    // one page, not several.
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        FlashManager::GetInstance()->PopMenu(false);
        return;
    case kEventPrevious:
        GoBackward();
        PlayMenuSound("sfx_tap_continue");
        return;
    case kEventNext:
        GoForward();
        PlayMenuSound("sfx_tap_continue");
        return;
    default:
        return;
    }
}

void IgmHelp::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", false, false);
    m_pBack->SetState(FlashEventableObject::STATE_HIDDEN);
    FlashEventManager* events = manager->GetEvManager();
    // Widgets and handler go together, so that the event manager does not call a menu that has
    // lost focus.
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
