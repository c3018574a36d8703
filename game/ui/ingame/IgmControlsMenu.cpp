/*
 * Runs the in-game controls page: three switches, a sensitivity slider and two buttons, each tied
 * to an event id that HandleEvent acts on. Gaining focus copies the saved settings into the
 * widgets and makes the menu the event handler; losing focus takes that back. A switch is flipped
 * on release, by inverting the saved setting and then updating the widget from the new value. The
 * slider works while it is held, and m_bSliderHeld makes the next release end the drag instead of
 * pressing something.
 */
#include "game/ui/ingame/IgmControlsMenu.h"

#include "game/level/LevelShellServices.h"
#include "game/objects/IShopServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/SettingsWidgets.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashSliderCopSt.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

namespace
{

constexpr int kControlsWidget = 8;

// The constructor gives these ids to the widgets and HandleEvent switches on them, so the two must
// agree. The device back event belongs to no widget made here and shares the Back button's case.
constexpr int kEventBack = 20;
constexpr int kEventInvert = 38;
constexpr int kEventLeftHanded = 39;
constexpr int kEventGyroscope = 40;
constexpr int kEventSensitivity = 42;
constexpr int kEventCustomize = 50;
constexpr int kEventDeviceBack = 442;

constexpr int kTitleStringId = 131;

} // namespace

namespace Menus
{

IgmControlsMenu::IgmControlsMenu() : MenuState("IgmControlsMenu")
{
    m_widgetIds.push_back(kControlsWidget);
    FlashManager::GetInstance()->SetVisible("txt_mainmenu_HUD", false, false);
    m_pBack = new FlashButton("btn_igmback", kEventBack, "txt_back", 764, false, false);
    m_pCustomize =
        new FlashButton("btn_customcontrols", kEventCustomize, "txt_customcontrols", 753, false, false);
    m_pInvert = new FlashSwitchButtonCopSt(false, kEventInvert, "mc_invert_switchon", "mc_invert_switchoff",
                                           "invert_switch_bg", "txt_invert", 744, 744, true);
    m_pLeftHanded = new FlashSwitchButtonCopSt(false, kEventLeftHanded, "mc_lefthanded_igm_switchon",
                                               "mc_lefthanded_igm_switchoff", "lefthanded_igm_switch_bg",
                                               "txt_lefthanded_igm", 89, 90, false);
    m_pGyroscope =
        new FlashSwitchButtonCopSt(false, kEventGyroscope, "mc_gyroscope_switchon", "mc_gyroscope_switchoff",
                                   "gyroscope_switch_bg", "txt_gyroscope", 745, 745, true);
    m_pSensitivity = new FlashSliderCopSt("btn_sensitivity_slider", "btn_sensitivity_slider_bg",
                                          "txt_sensitivity", kEventSensitivity, 0, 746);
    m_widgets.push_back(m_pBack);
    m_widgets.push_back(m_pCustomize);
    m_widgets.push_back(m_pInvert);
    m_widgets.push_back(m_pLeftHanded);
    m_widgets.push_back(m_pGyroscope);
    m_widgets.push_back(m_pSensitivity);
}

void IgmControlsMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", true, false);
    SetMenuText("txt_title_controls", kTitleStringId, false);
    manager->SetVisible("txt_title_controls", true, false);

    // The gyroscope switch goes before the left-handed one here, unlike in the other lists of this
    // class. All three switches have the same type, so the compiler would not notice a swap.
    ShowSavedControls(m_pInvert, m_pGyroscope, m_pLeftHanded, m_pSensitivity);
    manager->GetEvManager()->SetHandler(this);
}

void IgmControlsMenu::SetSensitivity(int x, int y)
{
    DragSensitivity(m_pSensitivity, x, y);
}

void IgmControlsMenu::EndDrag()
{
    // A hidden switch is passed over because setting it to normal would take it out of its hidden
    // state.
    for (FlashSwitchButtonCopSt* button : {m_pInvert, m_pLeftHanded, m_pGyroscope})
        if (button->GetState() != FlashEventableObject::STATE_HIDDEN)
            button->SetState(FlashEventableObject::STATE_NORMAL);
    m_pBack->SetEnable(true);
    m_pCustomize->SetEnable(true);
    m_bSliderHeld = false;
}

void IgmControlsMenu::HandleEvent(const SEventInfo& event)
{
    const int id = event.m_eventId;
    // Both phases before the release are handled alike, so the knob goes to the finger on the
    // first touch as well as on each move. For other widgets nothing happens until phase 2.
    if (event.m_phase == 0 || event.m_phase == 1)
    {
        if (id != kEventSensitivity)
            return;
        SetSensitivity(event.m_x, event.m_y);
        // The rest of the page is disabled so that a finger sliding off the knob does not work
        // another widget. EndDrag is the counterpart and must cover the same five widgets.
        for (FlashSwitchButtonCopSt* button : {m_pInvert, m_pLeftHanded, m_pGyroscope})
            button->SetEnable(false);
        m_pBack->SetEnable(false);
        m_pCustomize->SetEnable(false);
        m_bSliderHeld = true;
        return;
    }
    if (event.m_phase != 2)
        return;
    if (m_bSliderHeld)
    {
        // The release that ends a drag only finishes it, whichever widget it names.
        if (id == kEventSensitivity)
        {
            // The touch is used only when the release names the slider. For another id its
            // coordinates are ignored, and the value from the last drag event stands.
            PlayMenuSound("sfx_menu_confirm");
            SetSensitivity(event.m_x, event.m_y);
        }
        EndDrag();
        return;
    }
    IShopServices& settings = SavedState();
    switch (id)
    {
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        FlashManager::GetInstance()->PopMenu(false);
        return;
    case kEventInvert:
    {
        PlayMenuSound("sfx_menu_confirm");
        // The new value comes from the saved setting, not from what the switch displays, so the
        // stored value decides if the two ever differ.
        const bool on = !settings.IsInvertLook();
        settings.SetInvertLook(on);
        m_pInvert->SetSwitcherText(on);
        return;
    }
    case kEventLeftHanded:
    {
        PlayMenuSound("sfx_menu_confirm");
        const bool on = !settings.IsLeftHanded();
        settings.SetLeftHanded(on);
        m_pLeftHanded->SetSwitcherText(on);
        // Storing the flag is not enough: the manager is told as well, so that the layout changes
        // at once.
        FlashManager::GetInstance()->ActivateLeftHandMode(on);
        return;
    }
    case kEventGyroscope:
    {
        PlayMenuSound("sfx_menu_confirm");
        const bool on = !settings.IsGyroscopeOn();
        settings.SetGyroscopeOn(on);
        m_pGyroscope->SetSwitcherText(on);
        // The shell's gyroscope hook is optional, so it is tested before the call; the setting is
        // already stored by then.
        if (void (*enable)(bool) = LEVEL_GetShellServices().enableGyroscope)
            enable(on);
        // The HUD's look control is told separately, and only if both the HUD and the control
        // exist.
        if (HudState* hud = FlashManager::GetInstance()->GetHud())
            if (RotateJoystick* look = hud->GetLookControl())
                look->UseGyroscope(on);
        return;
    }
    case kEventCustomize:
        // Menus are pushed by registered name. This one must match the string in the editor's
        // constructor, which is spelled differently from its class name.
        FlashManager::GetInstance()->PushMenu("IgmCustomizeControlsMenu");
        PlayMenuSound("sfx_menu_confirm");
        return;
    default:
        return;
    }
}

void IgmControlsMenu::SetInterrupted(bool interrupted)
{
    if (interrupted)
        EndDrag();
}

void IgmControlsMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", false, false);
    FlashEventManager* events = manager->GetEvManager();
    events->RemoveAllObjects();
    // Clearing the handler stops the event manager from sending further events to a menu that is
    // no longer in front; GotFocus sets it again.
    events->SetHandler(nullptr);
}

} // namespace Menus
