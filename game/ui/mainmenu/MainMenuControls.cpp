/*
 * Edits the controls settings in place: each switch or slider touch goes to the stored settings at
 * once, so there is no apply step. The constructor builds the widgets, GotFocus loads the stored
 * values into them and makes the screen the event handler, and HandleEvent sorts touches by phase
 * and event id. m_bSliderHeld decides what a release means: during a drag it only ends the drag,
 * otherwise it counts as a click. LostFocus removes the handler again, and SetInterrupted ends a
 * drag whose release may never arrive.
 */
#include "game/ui/mainmenu/MainMenuControls.h"

#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/SettingsWidgets.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSliderCopSt.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

namespace
{

constexpr int kControlsWidget = 15;

constexpr int kEventInvert = 266;
constexpr int kEventGyroscope = 267;
constexpr int kEventLeftHanded = 268;
constexpr int kEventSensitivity = 269;
constexpr int kEventBack = 227;
constexpr int kEventDeviceBack = 442;

constexpr int kTitleStringId = 131;

} // namespace

namespace Menus
{

MainMenuControls::MainMenuControls() : MenuState("MainMenuControls")
{
    m_widgetIds.push_back(kControlsWidget);
    m_pInvert = new FlashSwitchButtonCopSt(false, kEventInvert, "MM_invert_switchon", "MM_invert_switchoff",
                                           "MM_invert_switch_bg", "txt_MM_invert", 744, 744, true);
    m_pGyroscope =
        new FlashSwitchButtonCopSt(false, kEventGyroscope, "MM_gyroscope_switchon", "MM_gyroscope_switchoff",
                                   "MM_gyroscope_switch_bg", "txt_MM_gyroscope", 745, 745, true);
    m_pLeftHanded = new FlashSwitchButtonCopSt(false, kEventLeftHanded, "MM_lefthanded_switchon",
                                               "MM_lefthanded_switchoff", "MM_lefthanded_switch_bg",
                                               "txt_MM_lefthanded", 89, 90, false);
    m_pSensitivity = new FlashSliderCopSt("btn_MM_sensitivity_slider", "btn_MM_sensitivity_slider_bg",
                                          "txt_MM_sensitivity", kEventSensitivity, 0, 746);
    m_pBack = new FlashButton("btn_back", kEventBack, "txt_back", 86, false, false);
    // Every widget is also kept in a typed member, because the event code must address the
    // switches, the slider and back one by one.
    m_widgets.push_back(m_pInvert);
    m_widgets.push_back(m_pGyroscope);
    m_widgets.push_back(m_pLeftHanded);
    m_widgets.push_back(m_pSensitivity);
    m_widgets.push_back(m_pBack);
}

void MainMenuControls::FlipSwitch(FlashSwitchButtonCopSt* button, void (IShopServices::*set)(bool))
{
    // Read once, before anything changes: a switch showing on gives true, so the setting and the
    // caption both get false.
    const bool wasOn = button->IsOn();
    (SavedState().*set)(!wasOn);
    button->SetSwitcherText(!wasOn);
}

void MainMenuControls::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    SetMenuText("txt_title_controls", kTitleStringId, false);
    manager->SetVisible("txt_title_controls", true, false);

    ShowSavedControls(m_pInvert, m_pGyroscope, m_pLeftHanded, m_pSensitivity);
    // LostFocus does not clear the flag, so it is cleared here; a stale true would swallow the
    // first release of this visit.
    m_bSliderHeld = false;
    manager->GetEvManager()->SetHandler(this);
}

void MainMenuControls::SetSensitivity(int x, int y)
{
    DragSensitivity(m_pSensitivity, x, y);
}

void MainMenuControls::ResetSwitches()
{
    // After a drag the switches come back through this state change and not through
    // SetEnable(true), so that a hidden switch stays hidden.
    for (FlashSwitchButtonCopSt* button : {m_pInvert, m_pGyroscope, m_pLeftHanded})
        if (button->GetState() != FlashEventableObject::STATE_HIDDEN)
            button->SetState(FlashEventableObject::STATE_NORMAL);
}

void MainMenuControls::HandleEvent(const SEventInfo& event)
{
    // Phases 0 and 1 are treated alike, so the knob follows the finger from the first touch on.
    if ((event.m_phase == 0 || event.m_phase == 1) && event.m_eventId == kEventSensitivity)
    {
        SetSensitivity(event.m_x, event.m_y);
        for (FlashSwitchButtonCopSt* button : {m_pInvert, m_pGyroscope, m_pLeftHanded})
            button->SetEnable(false);
        m_pBack->SetEnable(false);
        m_bSliderHeld = true;
        return;
    }
    if (event.m_phase != 2)
        return;
    // Must come before the switch on the event id: a finger that slides from the slider onto back
    // and lifts there would otherwise close the screen.
    if (m_bSliderHeld)
    {
        // The release that ends a drag only finishes it, whichever widget it names.
        if (event.m_eventId == kEventSensitivity)
        {
            // Only a release that names the slider moves the knob once more; lifting over another
            // widget keeps the value of the last drag event.
            PlayMenuSound("sfx_menu_confirm");
            SetSensitivity(event.m_x, event.m_y);
        }
        m_pBack->SetEnable(true);
        ResetSwitches();
        m_bSliderHeld = false;
        return;
    }
    switch (event.m_eventId)
    {
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        return;
    case kEventInvert:
        PlayMenuSound("sfx_menu_confirm");
        FlipSwitch(m_pInvert, &IShopServices::SetInvertLook);
        return;
    case kEventGyroscope:
        PlayMenuSound("sfx_menu_confirm");
        FlipSwitch(m_pGyroscope, &IShopServices::SetGyroscopeOn);
        return;
    case kEventLeftHanded:
        PlayMenuSound("sfx_menu_confirm");
        FlipSwitch(m_pLeftHanded, &IShopServices::SetLeftHanded);
        return;
    default:
        return;
    }
}

void MainMenuControls::SetInterrupted(bool interrupted)
{
    // Only the suspension needs work. The call with false changes nothing, because the drag was
    // already ended when the screen was interrupted.
    if (!interrupted)
        return;
    ResetSwitches();
    m_pBack->SetEnable(true);
    m_bSliderHeld = false;
}

void MainMenuControls::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    // GotFocus installs the handler again on the next visit; until then no event should reach this
    // screen.
    events->SetHandler(nullptr);
}

} // namespace Menus
