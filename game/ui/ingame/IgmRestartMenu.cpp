/*
 * Offers a restart from the last checkpoint or from the level's beginning, and a way back. The
 * constructor creates three buttons whose event ids return through HandleEvent; GotFocus shows
 * their clips and makes this menu the receiver of events, and LostFocus gives that up. Neither
 * restart is carried out here: each choice opens the confirmation dialog with its own kind.
 */
#include "game/ui/ingame/IgmRestartMenu.h"

#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"

namespace
{
constexpr int kIgmRestartWidget = 4;

constexpr int kEventBack = 20;
constexpr int kEventDeviceBack = 442;
constexpr int kEventRestartLevel = 22;
constexpr int kEventRestartCheckpoint = 23;
} // namespace

namespace Menus
{

IgmRestartMenu::IgmRestartMenu() : MenuState("IgmRestartMenu")
{
    m_widgetIds.push_back(kIgmRestartWidget);
    m_widgets.push_back(
        new FlashButton("btn_rescheck", kEventRestartCheckpoint, "txt_rescheck", 614, true, false));
    m_widgets.push_back(new FlashButton("btn_reslevel", kEventRestartLevel, "txt_reslevel", 49, true, false));
    m_widgets.push_back(new FlashButton("btn_igmback", kEventBack, "txt_back", 764, false, false));
}

void IgmRestartMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    for (const char* clip : {"btn_rescheck", "btn_reslevel", "btn_igmback", "widgetIGM"})
        ui->SetVisible(clip, true, false);
    // The pause menu uses these same clips, so they are hidden to keep its buttons from showing
    // beside the restart ones.
    for (const char* clip : {"btn_shop", "btn_resume", "btn_options", "mc_objectivesbg"})
        ui->SetVisible(clip, false, false);
    ui->GetEvManager()->SetHandler(this);
}

void IgmRestartMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    // The on-screen button and the device's back key share one path, which closes the menu without
    // restarting anything.
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        FlashManager::GetInstance()->PopMenu(false);
        break;
    case kEventRestartLevel:
        OpenConfirmation(ConfrimForActionMenuState::KIND_RESTART_LEVEL);
        PlayMenuSound("sfx_menu_confirm");
        break;
    case kEventRestartCheckpoint:
        OpenConfirmation(ConfrimForActionMenuState::KIND_RESTART_CHECKPOINT);
        PlayMenuSound("sfx_menu_confirm");
        break;
    default:
        break;
    }
}

void IgmRestartMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", false, false);
    FlashEventManager* events = ui->GetEvManager();
    events->RemoveAllObjects();
    // Without this the event manager would still point at this menu after it has lost the focus.
    events->SetHandler(nullptr);
}

} // namespace Menus
