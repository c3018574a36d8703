/*
 * Binds a column of option widgets to the saved settings, using the event id as the key. GotFocus
 * copies the settings into the widgets and hides the options that do not fit the current game
 * mode; HandleEvent goes the other way and writes a setting when its widget is released.
 * SwitchSetting is shared by both directions, so a switch reads and writes through the same pair
 * of accessors. The difficulty button is not a two-way switch and is handled apart in both places.
 */
#include "game/ui/ingame/IgmOptionsAdvanced.h"

#include "game/mp/MpManager.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashMultiTextButton.h"
#include "game/ui/widgets/FlashSwitchButtonCopSt.h"

#include <vector>

namespace
{

constexpr int kAdvancedWidget = 11;

constexpr int kEventBack = 20;
constexpr int kEventRotation = 43;
constexpr int kEventAutoLevel = 44;
constexpr int kEventAimAssist = 46;
constexpr int kEventKillCamera = 47;
constexpr int kEventDifficulty = 49;
constexpr int kEventDeviceBack = 442;

constexpr int kTitleStringId = 132;
constexpr int kDifficultyTitleStringId = 125;
/// The difficulty only offered once it is unlocked.
constexpr int kHardcore = 3;

/// The settings' getter and setter behind a switch's event id; false for other ids.
bool SwitchSetting(int eventId, bool (IShopServices::*& get)(), void (IShopServices::*& set)(bool))
{
    // The two pointers are written only when the result is true, so callers must test it before
    // calling through them. A new switch needs a case here as well as a widget in the constructor;
    // without the case it would neither show nor change its setting.
    switch (eventId)
    {
    case kEventRotation:
        get = &IShopServices::IsAutoRotate;
        set = &IShopServices::SetAutoRotate;
        return true;
    case kEventAutoLevel:
        get = &IShopServices::IsAutoLevel;
        set = &IShopServices::SetAutoLevel;
        return true;
    case kEventAimAssist:
        get = &IShopServices::IsAimAssist;
        set = &IShopServices::SetAimAssist;
        return true;
    case kEventKillCamera:
        get = &IShopServices::IsKillCamera;
        set = &IShopServices::SetKillCamera;
        return true;
    default:
        return false;
    }
}

} // namespace

namespace Menus
{

IgmOptionsAdvanced::IgmOptionsAdvanced() : MenuState("IgmAdvancedMenu")
{
    m_widgetIds.push_back(kAdvancedWidget);
    m_widgets.push_back(new FlashSwitchButtonCopSt(false, kEventRotation, "mc_orientation_switchon",
                                                   "mc_orientation_switchoff", "orientation_switch_bg",
                                                   "txt_orientation", 1264, 1265, false));
    m_widgets.push_back(new FlashSwitchButtonCopSt(false, kEventAutoLevel, "mc_autolevel_switchon",
                                                   "mc_autolevel_switchoff", "autolevel_switch_bg",
                                                   "txt_autolevel", 824, 824, true));
    m_widgets.push_back(new FlashSwitchButtonCopSt(false, kEventAimAssist, "mc_aimassist_igm_switchon",
                                                   "mc_aimassist_igm_switchoff", "aimassist_igm_switch_bg",
                                                   "txt_aimassist_igm", 1176, 1177, false));
    m_widgets.push_back(new FlashSwitchButtonCopSt(false, kEventKillCamera, "mc_killcam_igm_switchon",
                                                   "mc_killcam_igm_switchoff", "killcam_igm_switch_bg",
                                                   "txt_killcam_igm", 1332, 1333, false));
    // The position in this list is the difficulty value that is saved, 0 to 3, so the order
    // matters: the last entry is the one kHardcore refers to.
    std::vector<int> difficulties = {1057, 1058, 1059, 1260};
    m_pDifficulty = new FlashMultiTextButton("btn_difficulty_select", kEventDifficulty,
                                             "txt_difficulty_select", difficulties, 0, false);
    // The list and m_pDifficulty share one object; the member spares a lookup and a cast where the
    // button is used.
    m_widgets.push_back(m_pDifficulty);
    m_widgets.push_back(new FlashButton("btn_igmback", kEventBack, "txt_back", 764, false, false));
}

void IgmOptionsAdvanced::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", true, false);
    manager->SetVisible("btn_maimmenu_igm", false, false);
    SetMenuText("txt_title_advanced", kTitleStringId, false);
    manager->SetVisible("txt_title_advanced", true, false);

    const bool multiplayer = MpManager::InMultiplayerGame();
    // The lookup can come back empty, hence the null checks before each state change below.
    FlashEventableObject* difficulty = manager->GetEvManager()->GetObject(kEventDifficulty);
    if (multiplayer)
    {
        manager->SetVisible("txt_selectdifficulty_title_igm", false, false);
        manager->SetVisible("txt_difficulty_select", false, false);
        if (difficulty)
            difficulty->SetState(FlashEventableObject::STATE_HIDDEN);
    }
    else
    {
        SetMenuText("txt_selectdifficulty_title_igm", kDifficultyTitleStringId, false);
        manager->SetVisible("txt_selectdifficulty_title_igm", true, false);
        manager->SetVisible("txt_difficulty_select", true, false);
        if (difficulty)
            difficulty->SetState(FlashEventableObject::STATE_NORMAL);
    }

    IShopServices& settings = SavedState();
    for (FlashEventableObject* widget : m_widgets)
    {
        const int id = widget->GetEventId();
        if (id == kEventDifficulty)
        {
            // The saved difficulty is used directly as the index into the button's labels.
            m_pDifficulty->SetDesiredIndex(settings.GetDifficulty());
            m_pDifficulty->UpdateButton(false);
            continue;
        }
        bool (IShopServices::*get)() = nullptr;
        void (IShopServices::*set)(bool) = nullptr;
        // The back button leaves the loop here, since its id has no setting.
        if (!SwitchSetting(id, get, set))
            continue;
        // The cast relies on the constructor: the ids SwitchSetting accepts are given only to
        // widgets of this class.
        auto* button = static_cast<FlashSwitchButtonCopSt*>(widget);
        // Aim assist belongs to single player, the kill camera to multiplayer.
        if (id == kEventAimAssist || id == kEventKillCamera)
        {
            // In multiplayer the kill camera compares true with true and is shown, while aim
            // assist compares false with true and is hidden; in single player both results are
            // reversed.
            const bool shown = (id == kEventKillCamera) == multiplayer;
            button->SetVisible(shown, true);
            if (!shown)
                continue;
        }
        // The position is set from the saved value first, and the switcher is prepared afterwards
        // from that position.
        button->On((settings.*get)());
        button->PrepSwitcher();
    }
    // The menu starts to receive events only after its widgets show the saved values.
    manager->GetEvManager()->SetHandler(this);
}

void IgmOptionsAdvanced::HandleEvent(const SEventInfo& event)
{
    // Settings change on phase 2 alone; acting on the earlier phases too would flip a switch more
    // than once per touch.
    if (event.m_phase != 2)
        return;
    const int id = event.m_eventId;
    if (id == kEventBack || id == kEventDeviceBack)
    {
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        FlashManager::GetInstance()->PopMenu(false);
        return;
    }
    IShopServices& settings = SavedState();
    if (id == kEventDifficulty)
    {
        PlayMenuSound("sfx_menu_confirm");
        m_pDifficulty->GoForward();
        // The index is read after the step, so it is the newly chosen difficulty. With the last
        // one locked, a release on index 2 steps to 3, is refused, steps once more and saves 0.
        // The fixed 0 relies on that second step wrapping round to the first label.
        int index = m_pDifficulty->GetContentIndex();
        if (index == kHardcore && !settings.IsHardcoreUnlocked())
        {
            m_pDifficulty->GoForward();
            index = 0;
        }
        settings.SetDifficulty(index);
        return;
    }
    bool (IShopServices::*get)() = nullptr;
    void (IShopServices::*set)(bool) = nullptr;
    if (!SwitchSetting(id, get, set))
        return;
    auto* button =
        static_cast<FlashSwitchButtonCopSt*>(FlashManager::GetInstance()->GetEvManager()->GetObject(id));
    // Without a registered widget there is no position to invert, so the setting stays as it is.
    if (!button)
        return;
    // The switch flips its own position in its first update after the release.
    const bool on = !button->IsOn();
    (settings.*set)(on);
    // The text gets the new value explicitly, because the button itself still reports the old
    // position at this point.
    button->SetSwitcherText(on);
    PlayMenuSound("sfx_menu_confirm");
}

void IgmOptionsAdvanced::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
