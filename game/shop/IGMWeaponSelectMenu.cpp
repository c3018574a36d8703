// The loadout screen: its widgets, focus handling, events, leaving and the first run's match start.

#include "game/shop/IGMWeaponSelectMenu.h"

#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/GameText.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/LoadoutTables.h"
#include "game/shop/MpProfile.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "game/ui/widgets/FlashButton.h"

#include <iterator>

namespace
{

// Drives the loadout screen from focus to exit. GotFocus shows the clips, refreshes the money,
// unlock status and locks, and activates a slot; HandleEvent then turns strip, slot, buy, continue
// and back events into changes of the active slot or its selection. The shared state is m_iMode
// and m_iSelected, from which the strip, icons and texts are redrawn. Continue writes the
// selections to the profile before Leave runs, so the first run's match start comes after the
// store. Changing slot, buying and leaving are refused while the strip is sliding.
constexpr int kEventSlide = 409;
constexpr int kEventForward = 410;
constexpr int kEventBackward = 411;
// The slot ids are consecutive in EMode order because HandleEvent subtracts this one to get the
// mode: 413 - 412 = 1, MODE_SECONDARY.
constexpr int kEventPrimarySlot = 412;
constexpr int kEventSecondarySlot = 413;
constexpr int kEventSkillSlot = 414;
// The buy ids follow EMode order too. The constructor adds the mode to this value, so the
// secondary button sends 416, which has no constant of its own, and the skill button sends 417.
constexpr int kEventGetItPrimary = 415;
constexpr int kEventGetItSkill = 417;
constexpr int kEventContinue = 418;
constexpr int kEventBack = 20;
constexpr int kEventDeviceBack = 442;

/// The loadout screen's own menu widget.
constexpr int kLoadoutWidget = 17;
/// Pixels between two strip items.
constexpr int kStripGap = 5;

const char* const kHiddenOnFocus[] = {"btn_restart",   "btn_maimmenu_igm", "btn_armory", "btn_score",
                                      "btn_objective", "btn_shop",         "btn_resume", "btn_options"};
const char* const kShownOnFocus[] = {"btn_mp_continue",  "small_selection_igm", "slider_line_igm",
                                     "primary_slot_igm", "secondary_slot_igm",  "skill_slot_igm"};

FlashManager* Manager()
{
    return FlashManager::GetInstance();
}

void TapSound()
{
    Menus::PlayMenuSound("sfx_tap_continue");
}

} // namespace

namespace Menus
{

IGMWeaponSelectMenu::IGMWeaponSelectMenu()
    : MenuState("IGMWeaponSelectMenu"), m_moneyText("txt_credits_armory", false),
      m_moneyClip("mc_credits_armory", false)
{
    // Must come before the strip is built, which takes m_contents[MODE_PRIMARY] as its first
    // content.
    FillWeaponVectors();
    m_widgetIds.push_back(kLoadoutWidget);

    // Taken just before the push, so the list's size equals the index the strip is about to get.
    // m_iGetItIndex below is noted the same way.
    m_iSliderIndex = static_cast<int>(m_widgets.size());
    m_pStrip =
        new FlashArrowMenu("btn_arrow_small_right_igm", kEventForward, "btn_arrow_small_left_igm",
                           kEventBackward, m_contents[MODE_PRIMARY], kStripGap, 0, true, kEventSlide, false);
    m_pStrip->SetActiveSpot("slider_line_igm");
    m_widgets.push_back(m_pStrip);
    m_widgets.push_back(
        new FlashButton("primary_slot_igm", kEventPrimarySlot, "txt_title_primary_igm", 619, false, false));
    m_widgets.push_back(new FlashButton("secondary_slot_igm", kEventSecondarySlot, "txt_title_secondary_igm",
                                        620, false, false));
    m_widgets.push_back(
        new FlashButton("skill_slot_igm", kEventSkillSlot, "txt_title_skill_igm", 622, false, false));
    m_widgets.push_back(
        new FlashButton("btn_mp_continue_igm", kEventContinue, "txt_continue_igm", 796, true, false));
    m_widgets.push_back(new FlashButton("btn_igmback", kEventBack, "txt_back", 764, false, false));
    // The get-it buttons must stay adjacent and in EMode order from this position: GetItButton
    // adds the mode to the index and casts the widget found there to FlashButton without checking
    // its kind.
    m_iGetItIndex = static_cast<int>(m_widgets.size());
    const char* const getIt[MODE_COUNT] = {"btn_getit_primary", "btn_getit_secondary", "btn_getit_skill"};
    for (int mode = 0; mode < MODE_COUNT; ++mode)
        m_widgets.push_back(
            new FlashButton(getIt[mode], kEventGetItPrimary + mode, nullptr, -1, false, false));

    // Clip names count from 1 while modes count from 0, so MODE_SKILL (2) uses "lock_3".
    for (int mode = 0; mode < MODE_COUNT; ++mode)
        m_lockIcons[mode] = "lock_" + std::to_string(mode + 1);
}

IGMWeaponSelectMenu::~IGMWeaponSelectMenu() = default;

int IGMWeaponSelectMenu::Notify(const MenuWidget* /*widget*/, int /*code*/)
{
    return 1;
}

int IGMWeaponSelectMenu::GetSelectedIndex(int mode) const
{
    return mode >= 0 && mode < MODE_COUNT ? m_iSelected[mode] : -1;
}

FlashButton* IGMWeaponSelectMenu::GetItButton(int mode) const
{
    if (mode < 0 || mode >= MODE_COUNT || m_iGetItIndex < 0 ||
        m_iGetItIndex + mode >= static_cast<int>(m_widgets.size()))
        return nullptr;
    return static_cast<FlashButton*>(*std::next(m_widgets.begin(), m_iGetItIndex + mode));
}

// Rebuilds the whole screen on each opening, including the return from the purchase dialog. The
// order matters: everything is hidden or reset first, then the unlock status is read, and only
// then is a slot activated, since ActivateMode draws from that status.
void IGMWeaponSelectMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = Manager();
    manager->SetVisible("widgetIGM", true, false);
    for (const char* clip : kHiddenOnFocus)
        manager->SetVisible(clip, false, false);
    for (const char* clip : kShownOnFocus)
        manager->SetVisible(clip, true, false);

    // The money, grouped by the language's rule, in at most 31 characters.
    char money[32];
    // Without a progress object the screen still opens and shows an amount of 0.
    const CUpgradesManager* economy =
        CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
    FormatNumber(money, economy ? economy->GetMoney() : 0, static_cast<int>(sizeof money) - 1, true);
    m_moneyText.SetText(money, false);
    m_moneyText.SetVisible(true);
    m_moneyClip.SetVisible(true);

    HideAllUnlockButtons();
    SetStaticTexts();
    FlashEventManager* events = manager->GetEvManager();
    if (events != nullptr)
        events->SetHandler(this);
    // Finds the strip by its kind, which refreshes m_iSliderIndex, and registers its buttons for
    // events again, because LostFocus removed all objects from the event manager.
    int index = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget->GetKind() == FlashEventableObject::KIND_ARROW_MENU)
        {
            m_iSliderIndex = index;
            static_cast<FlashArrowMenu*>(widget)->AddMenuBtnsForEvents();
        }
        ++index;
    }
    // This also wakes the get-it buttons hidden above. ActivateMode hides them again further down
    // and brings back at most the active slot's one, so it has to run after this loop.
    for (FlashEventableObject* widget : m_widgets)
        if (widget->GetKind() == FlashEventableObject::KIND_BUTTON)
            widget->SetState(FlashEventableObject::STATE_NORMAL);

    // The unlock lists are rebuilt before PrepLockIcons and ActivateMode read them, so an item
    // bought since the last opening shows as unlocked.
    HideAllWeapons();
    FillItemUnlockStatus(false);
    PrepLockIcons();

    FlashEventableObject* back = events != nullptr ? events->GetObject(kEventBack) : nullptr;
    if (m_bFirstRun && !m_bPurchasePending)
    {
        // Each call fills the texts of its own slot and hides those of the slot before it. Primary
        // goes last so that it ends up as the active slot with its content in the strip.
        ActivateMode(MODE_SECONDARY);
        ActivateMode(MODE_SKILL);
        ActivateMode(MODE_PRIMARY);
        // The first run is left by Continue (or the device's back key) only.
        if (back != nullptr)
            back->SetState(FlashEventableObject::STATE_HIDDEN);
    }
    else
    {
        // Back from a purchase dialog the slot that was active stays.
        ActivateMode(m_bPurchasePending && m_iMode != MODE_NONE ? m_iMode : MODE_PRIMARY);
        if (back != nullptr)
            back->SetState(FlashEventableObject::STATE_NORMAL);
    }

    m_pStrip->RefreshMenuButtons();
    if (events != nullptr)
        events->SetMenuBehavior(FlashEventManager::BEHAVIOR_MENU);
    // A slide still under way is ended here and its entry committed, so the selection matches what
    // the strip shows and the buttons are not refused by CanPressBtn.
    if (m_pStrip->IsSlideingNow())
    {
        m_pStrip->EndSlide(false);
        ProcesSlide(m_pStrip->GetCurrentMenuIndex());
    }
}

// Undoes the event side of GotFocus: with no objects and no handler registered, this screen gets
// no events while another one is in front. The selections and the active slot are kept for the
// next opening.
void IGMWeaponSelectMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = Manager();
    manager->SetVisible("btn_igmback", false, false);
    if (FlashEventManager* events = manager->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
    for (FlashEventableObject* widget : m_widgets)
        if (widget->GetKind() == FlashEventableObject::KIND_BUTTON)
            widget->SetState(FlashEventableObject::STATE_HIDDEN);
}

// The strip's position is set in the constructor, so in practice a running slide is what blocks a
// press. During a slide the selection could still change under the action.
bool IGMWeaponSelectMenu::CanPressBtn() const
{
    return m_iSliderIndex >= 0 && !m_pStrip->IsSlideingNow();
}

// Checks table ranges only. A locked entry passes here and is dealt with in ProcessContinueButton.
bool IGMWeaponSelectMenu::ValidateActiveIndexes() const
{
    return m_iSelected[MODE_PRIMARY] >= 0 && m_iSelected[MODE_PRIMARY] < PRIM_WEAPONS_IGM_COUNT &&
           m_iSelected[MODE_SECONDARY] >= 0 && m_iSelected[MODE_SECONDARY] < SEC_WEAPONS_IGM_COUNT &&
           m_iSelected[MODE_SKILL] >= 0 && m_iSelected[MODE_SKILL] < SKILLS_IGM_COUNT;
}

// Phase 2 ends a gesture and is the one that triggers actions; other phases matter only to the
// strip, which they drag.
void IGMWeaponSelectMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_eventId == kEventSlide && event.m_phase != 2)
    {
        // The strip follows a finger that drags it. Events carry no "handled" mark here, so every
        // sample of the drag moves it.
        m_pStrip->Slide(event.m_x, event.m_y);
        return;
    }
    if (event.m_phase != 2)
        return;

    switch (event.m_eventId)
    {
    case kEventSlide:
        m_pStrip->EndSlide(false);
        ProcesSlide(m_pStrip->GetCurrentMenuIndex());
        TapSound();
        break;
    case kEventForward:
    case kEventBackward:
        // A press during a slide is dropped, so one step finishes before the next begins.
        if (!m_pStrip->IsSlideingNow())
        {
            if (event.m_eventId == kEventForward)
                m_pStrip->GoForward(-1);
            else
                m_pStrip->GoBackward(-1);
            // Uses the index the strip is heading for, not the current one, so the icon and texts
            // change at once with the press.
            ProcesSlide(m_pStrip->GetWantedMenuIndex());
            TapSound();
        }
        break;
    case kEventPrimarySlot:
    case kEventSecondarySlot:
    case kEventSkillSlot:
        if (CanPressBtn())
        {
            TapSound();
            const int mode = event.m_eventId - kEventPrimarySlot;
            // Pressing the slot that is already active must not reload the strip, but the buttons
            // are still refreshed after the press.
            if (mode != m_iMode)
                ActivateMode(mode);
        }
        m_pStrip->RefreshMenuButtons();
        break;
    case kEventGetItPrimary:
    case kEventGetItPrimary + 1:
    case kEventGetItSkill:
        if (CanPressBtn())
        {
            const int mode = event.m_eventId - kEventGetItPrimary;
            // The item comes from the pressed button's own slot and that slot's current selection.
            // For event 417 the mode is 417 - 415 = 2, the skill slot.
            TryToBuyItem(UnlockItem(mode, m_iSelected[mode]));
            PlayMenuSound("sfx_menu_confirm");
        }
        break;
    case kEventContinue:
        if (!CanPressBtn())
        {
            // The refused press has already changed the button's look, so it is set back to normal
            // to stay usable once the slide ends.
            if (event.m_pWidget != nullptr)
                event.m_pWidget->SetState(FlashEventableObject::STATE_NORMAL);
            break;
        }
        PlayMenuSound("sfx_menu_confirm");
        if (!ValidateActiveIndexes())
            break;
        // Store first, leave second: on the first run Leave starts the match, and the profile must
        // hold the new choice by then.
        ProcessContinueButton();
        Leave(true);
        break;
    case kEventBack:
    case kEventDeviceBack:
        // Back is ignored during a slide too. The button is looked up by id because the device's
        // key arrives with a different event and need not carry the button.
        if (m_pStrip->IsSlideingNow())
        {
            if (FlashEventManager* events = Manager()->GetEvManager())
                if (FlashEventableObject* back = events->GetObject(kEventBack))
                    back->SetState(FlashEventableObject::STATE_NORMAL);
            break;
        }
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        Leave(false);
        break;
    default:
        break;
    }
}

// The match start runs before the pop, while this screen is still on the stack. Clearing the
// pending mark makes the next opening start at the primary slot instead of the last active one.
void IGMWeaponSelectMenu::Leave(bool stored)
{
    if (m_bFirstRun)
        OnFirstRun(stored);
    m_bPurchasePending = 0;
    Manager()->PopMenu(false);
}

// Refreshes the active skill, sets up the weapons, then announces the player. The flag is true
// after Continue and false after back. Each manager may be absent, and its step is then skipped.
void IGMWeaponSelectMenu::OnFirstRun(bool flag)
{
    MpManager* mp = MpManager::Singleton;
    if (mp != nullptr)
        mp->MP_UpdatePlayerActiveSkill();
    if (CLevel* level = CLevel::GetLevel())
        if (CWeaponManager* weapons = level->GetWeaponManager())
            weapons->InitMPWeapons(flag);
    if (mp != nullptr)
    {
        // A server updates its own status directly, while a client sends word through a start
        // message.
        if (mp->IsServer())
            mp->MP_UpdateAloneStatus();
        else
            mp->MP_AddStartMatchMessage(0);
    }
    // Cleared even when no manager was there, so the start sequence runs once and later exits just
    // pop the screen.
    m_bFirstRun = 0;
}

// For each slot an unlocked selection is stored. A locked one leaves a positive id in the profile
// untouched, and an id of 0 or less is replaced by the default. So a locked primary with a stored
// id of 0 yields DEFAULT_PRIMARY_WEAPON, while a stored 7 stays 7.
void IGMWeaponSelectMenu::ProcessContinueButton()
{
    MpProfile* profile = MpProfile::Singleton;
    if (profile == nullptr)
        return;
    const SWeaponSelectData* primary = GetWeaponPrimWeaponInfoIGM(m_iSelected[MODE_PRIMARY]);
    if (primary != nullptr && IsEntryUnlocked(MODE_PRIMARY, m_iSelected[MODE_PRIMARY]))
        profile->m_iPrimaryWeapon = primary->weaponId;
    else if (profile->m_iPrimaryWeapon <= 0)
        profile->m_iPrimaryWeapon = MpProfile::DEFAULT_PRIMARY_WEAPON;

    const SWeaponSelectData* secondary = GetWeaponSecWeaponInfoIGM(m_iSelected[MODE_SECONDARY]);
    if (secondary != nullptr && IsEntryUnlocked(MODE_SECONDARY, m_iSelected[MODE_SECONDARY]))
        profile->m_iSecondaryWeapon = secondary->weaponId;
    else if (profile->m_iSecondaryWeapon <= 0)
        profile->m_iSecondaryWeapon = MpProfile::DEFAULT_SECONDARY_WEAPON;

    // A skill is optional, so the fallback is -1 for none rather than a default skill.
    const SSkillData* skill = GetSkillInfoIGM(m_iSelected[MODE_SKILL]);
    if (skill != nullptr && IsEntryUnlocked(MODE_SKILL, m_iSelected[MODE_SKILL]))
        profile->m_iSkill = skill->skillId;
    else if (profile->m_iSkill <= 0)
        profile->m_iSkill = -1;
}

} // namespace Menus
