/*
 * Runs a settings screen with three on/off switches and a back button. Each focus copies the saved
 * flags into the switches and installs the screen as the event handler. A release on a switch then
 * hands that switch, with the setter of its own flag, to the flip helper of MainMenuControls, so
 * there is no separate apply step here. Losing the focus takes the handler out again.
 */
#include "game/ui/mainmenu/MainMenuAdvanced.h"

#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/MainMenuControls.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

namespace
{

constexpr int kAdvancedWidget = 20;

constexpr int kEventOrientation = 281;
constexpr int kEventAutoLevel = 282;
constexpr int kEventAimAssist = 284;
constexpr int kEventBack = 227;
constexpr int kEventDeviceBack = 442;

constexpr int kTitleStringId = 132;

} // namespace

namespace Menus
{

// The switches are held twice: in m_widgets with the back button, and in members, because GotFocus
// and HandleEvent address them one by one. The back button gets no member, as nothing here touches
// it after construction.
MainMenuAdvanced::MainMenuAdvanced() : MenuState("MainMenuAdvanced")
{
    m_widgetIds.push_back(kAdvancedWidget);
    m_pOrientation = new FlashSwitchButtonCopSt(false, kEventOrientation, "MM_orientation_switchon",
                                                "MM_orientation_switchoff", "MM_orientation_switch_bg",
                                                "txt_MM_orientation", 1264, 1265, false);
    m_pAutoLevel =
        new FlashSwitchButtonCopSt(false, kEventAutoLevel, "MM_autolevel_switchon", "MM_autolevel_switchoff",
                                   "MM_autolevel_switch_bg", "txt_MM_autolevel", 824, 824, true);
    m_pAimAssist = new FlashSwitchButtonCopSt(false, kEventAimAssist, "MM_assist_advanced_switchon",
                                              "MM_assist_advanced_switchoff", "MM_assist_advanced_switch_bg",
                                              "txt_MM_aimassist_advanced", 1176, 1177, false);
    m_widgets.push_back(m_pOrientation);
    m_widgets.push_back(m_pAutoLevel);
    m_widgets.push_back(m_pAimAssist);
    m_widgets.push_back(new FlashButton("btn_back", kEventBack, "txt_back", 86, false, false));
}

void MainMenuAdvanced::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    SetMenuText("txt_title_advanced", kTitleStringId, true);
    manager->SetVisible("txt_title_advanced", true, false);

    // The flags are read afresh at each focus, so a value changed while another screen was on top
    // shows on return. Each switch receives its flag before its PrepSwitcher call.
    IShopServices& saved = SavedState();
    m_pOrientation->On(saved.IsAutoRotate());
    m_pOrientation->PrepSwitcher();
    m_pAutoLevel->On(saved.IsAutoLevel());
    m_pAutoLevel->PrepSwitcher();
    m_pAimAssist->On(saved.IsAimAssist());
    m_pAimAssist->PrepSwitcher();
    manager->GetEvManager()->SetHandler(this);
}

void MainMenuAdvanced::HandleEvent(const SEventInfo& event)
{
    // Acting on the release alone (phase 2) keeps one tap from flipping a switch a second time on
    // its press.
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        return;
    case kEventOrientation:
        PlayMenuSound("sfx_menu_confirm");
        // Switch and setter must belong to the same flag; a mixed pair would show one option and
        // change another.
        MainMenuControls::FlipSwitch(m_pOrientation, &IShopServices::SetAutoRotate);
        return;
    case kEventAutoLevel:
        PlayMenuSound("sfx_menu_confirm");
        MainMenuControls::FlipSwitch(m_pAutoLevel, &IShopServices::SetAutoLevel);
        return;
    case kEventAimAssist:
        PlayMenuSound("sfx_menu_confirm");
        MainMenuControls::FlipSwitch(m_pAimAssist, &IShopServices::SetAimAssist);
        return;
    default:
        return;
    }
}

void MainMenuAdvanced::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
