/*
 * Serves as the hub from which the in-game option and help screens are opened. One table drives
 * it: the constructor makes a button from each row, and HandleEvent looks for the row with the
 * incoming event id and pushes the screen named there. GotFocus and LostFocus take and release the
 * events and show or hide the clips.
 */
#include "game/ui/ingame/OptionsMenu.h"

#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"

namespace
{
constexpr int kIgmOptionsWidget = 3;

constexpr int kEventBack = 20;
constexpr int kEventDeviceBack = 442;

struct SHubButton
{
    const char* clip;
    int eventId;
    const char* labelClip;
    int labelId;
    /// The screen the button opens; null for back.
    const char* opens;
};

// Another screen needs only another row, with an event id of its own, since the first matching row
// wins.
const SHubButton kButtons[] = {
    {"btn_igmback", kEventBack, "txt_back", 764, nullptr},
    {"btn_controls", 37, "txt_controls_igm", 768, "IgmControlsMenu"},
    {"btn_advanced", 26, "txt_advanced", 769, "IgmAdvancedMenu"},
    {"btn_sounds", 25, "txt_sounds", 767, "IgmOptionsSound"},
    {"btn_help_igm", 67, "txt_help_igm", 137, "IgmHelp"},
};
} // namespace

namespace Menus
{

OptionsMenu::OptionsMenu() : MenuState("IgmOptions")
{
    m_widgetIds.push_back(kIgmOptionsWidget);
    for (const SHubButton& b : kButtons)
        m_widgets.push_back(new FlashButton(b.clip, b.eventId, b.labelClip, b.labelId, false, false));
}

void OptionsMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", true, false);
    for (const char* clip : {"btn_resume", "btn_options", "btn_maimmenu_igm", "btn_armory", "btn_score",
                             "btn_objective", "btn_shop"})
        ui->SetVisible(clip, false, false);
    ui->GetEvManager()->SetHandler(this);
}

void OptionsMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    FlashManager* ui = FlashManager::GetInstance();
    // Answered before the table is searched: the back row opens nothing, and the device's back key
    // has no row at all.
    if (event.m_eventId == kEventBack || event.m_eventId == kEventDeviceBack)
    {
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        ui->PopMenu(false);
        return;
    }
    for (const SHubButton& b : kButtons)
    {
        // Event 26, for example, pushes "IgmAdvancedMenu"; an id without a row falls out of the
        // loop and is ignored.
        if (b.opens && b.eventId == event.m_eventId)
        {
            ui->PushMenu(b.opens, false);
            PlayMenuSound("sfx_menu_confirm");
            return;
        }
    }
}

void OptionsMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", false, false);
    FlashEventManager* events = ui->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
