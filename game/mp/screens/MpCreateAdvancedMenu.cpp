/*
 * Keeps each option of a created game in step in three places: the widget, the remembered choices
 * and the match in MpManager. Gaining focus puts the remembered choices into the widgets and the
 * match, then writes the switch positions back to both. Later a selector event goes through
 * StepSelector and a switch event through FlipSwitch, each reading the choices, changing one field
 * and storing them again. The match may be null, and then only the widgets and the remembered
 * choices change.
 */
#include "game/mp/screens/MpCreateAdvancedMenu.h"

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

constexpr int kAdvancedWidget = 13;

constexpr int kEventBack = 227;
constexpr int kEventTimeLimit = 392;
constexpr int kEventScoreLimit = 393;
constexpr int kEventPlayers = 394;
constexpr int kEventAimAssist = 397;
constexpr int kEventFriendlyFire = 398;
constexpr int kEventDeviceBack = 442;

/// Time limit in minutes of each entry of the time selector.
const int BTN_TIME_LIMIT_VAL[] = {5, 10, 15, 20};
/// Score limit of each entry of the score selector; 0 is no score limit.
const int BTN_SCORE_LIMIT_VAL[] = {10, 15, 30, 50, 0};
/// Maximum players of each entry of the players selector.
const int BTN_PLAYERL_VAL[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Gives the first index holding the value, or -1 when there is none. In the score table 50 gives 3
// and 25 gives -1.
template <int N>
int IndexOf(const int (&table)[N], int value)
{
    for (int i = 0; i < N; ++i)
    {
        if (table[i] == value)
            return i;
    }
    return -1;
}

// The array is passed only so that N is deduced from it, which keeps the check right when a table
// grows. For the five score entries, indices 0 to 4 pass and 5 or -1 fail.
template <int N>
bool InTable(const int (&/*table*/)[N], int index)
{
    return index >= 0 && index < N;
}

/// Selects the remembered value when the table holds it; the value of the selector's entry
/// otherwise (or the remembered one, for a selector index outside the table).
template <int N>
int SelectRemembered(FlashMultiTextButton* selector, const int (&table)[N], int remembered)
{
    const int index = IndexOf(table, remembered);
    if (index >= 0)
    {
        selector->SetDesiredIndex(index);
        return remembered;
    }
    // The selector is left where it stands. With a remembered score limit of 25 and the selector
    // at entry 3, the result is 50.
    const int current = selector->GetContentIndex();
    return InTable(table, current) ? table[current] : remembered;
}

} // namespace

namespace Menus
{

MpCreateAdvancedMenu::MpCreateAdvancedMenu() : MenuState("MpCreateGameAdvanced")
{
    m_widgetIds.push_back(kAdvancedWidget);
    // These lists run parallel to the value tables, with 4, 5 and 11 entries. The selector index
    // is used directly as the table index, so an entry added, removed or moved in one needs the
    // same change in the other, or the player sees one value and gets another.
    std::vector<int> timeTexts = {306, 311, 316, 321};
    std::vector<int> scoreTexts = {295, 296, 299, 303, 293};
    std::vector<int> playerTexts = {290, 291, 292, 1166, 1167, 1168, 1169, 1170, 1171, 1172, 1173};
    m_pTimeLimit = new FlashMultiTextButton("btn_timelimit", kEventTimeLimit, "txt_tl", timeTexts, 1, false);
    m_pScoreLimit =
        new FlashMultiTextButton("btn_scorelimit", kEventScoreLimit, "txt_sl", scoreTexts, 3, false);
    m_pPlayers = new FlashMultiTextButton("btn_players", kEventPlayers, "txt_pl", playerTexts, 10, false);
    m_pFriendlyFire = new FlashSwitchButtonCopSt(false, kEventFriendlyFire, "MM_friendlyfire_switchon",
                                                 "MM_friendlyfire_switchoff", "MM_friendlyfire_switch_bg",
                                                 "txt_MM_friendlyfire", 741, 741, true);
    m_pAimAssist =
        new FlashSwitchButtonCopSt(true, kEventAimAssist, "MM_aimassist_switchon", "MM_aimassist_switchoff",
                                   "MM_aimassist_switch_bg", "txt_MM_aimassist", 742, 742, true);
    // The selectors and switches are reachable both through m_widgets and through their typed
    // members, which point to the same objects.
    m_widgets.push_back(new FlashButton("btn_back", kEventBack, "txt_back", 86, false, false));
    m_widgets.push_back(m_pTimeLimit);
    m_widgets.push_back(m_pScoreLimit);
    m_widgets.push_back(m_pPlayers);
    m_widgets.push_back(m_pFriendlyFire);
    m_widgets.push_back(m_pAimAssist);
}

void MpCreateAdvancedMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    SetMenuText("txt_custom_game", 610, false);
    manager->GetEvManager()->SetHandler(this);

    // This comes before the switches are read below, because it puts them into their remembered
    // positions.
    SetAdvancedScreenDefautls();

    MpManager* mp = MpManager::Singleton;
    // A missing match is treated like game type 1: the friendly-fire switch is hidden.
    const bool freeForAll = mp == nullptr || mp->m_gameType == 1;
    m_pFriendlyFire->SetVisible(!freeForAll, true);
    const bool bluetooth = mp != nullptr && mp->IsBluetooth();
    // Over Bluetooth the player count is fixed at 2 by SetAdvancedScreenDefautls, so there is
    // nothing to select.
    m_pPlayers->SetState(bluetooth ? FlashEventableObject::STATE_HIDDEN : FlashEventableObject::STATE_NORMAL);

    // The switches' positions are the values, also for the hidden friendly-fire switch.
    IShopServices& saved = SavedState();
    // The whole set of choices is read and later written back, so the limits keep their values
    // while the two switch fields change.
    IShopServices::SCreateGameChoices choices = saved.GetCreateGameChoices();
    const bool friendlyFire = m_pFriendlyFire->IsOn();
    const bool aimAssist = m_pAimAssist->IsOn();
    choices.friendlyFire = friendlyFire ? 1 : 0;
    choices.aimAssist = aimAssist ? 1 : 0;
    if (mp != nullptr)
    {
        mp->m_friendlyFire = friendlyFire;
        mp->m_aimAssist = aimAssist ? 1 : 0;
    }
    saved.SetCreateGameChoices(choices);
    m_pFriendlyFire->SetSwitcherText(friendlyFire);
    m_pAimAssist->SetSwitcherText(aimAssist);
    saved.SetMainMenuClipVisible(false);
}

void MpCreateAdvancedMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void MpCreateAdvancedMenu::SetAdvancedScreenDefautls()
{
    const IShopServices::SCreateGameChoices saved = SavedState().GetCreateGameChoices();
    MpManager* mp = MpManager::Singleton;
    // The selectors are set before the null check, so the screen shows the remembered choices even
    // without a match.
    const int timeLimit = SelectRemembered(m_pTimeLimit, BTN_TIME_LIMIT_VAL, saved.timeLimit);
    const int scoreLimit = SelectRemembered(m_pScoreLimit, BTN_SCORE_LIMIT_VAL, saved.scoreLimit);
    const int maxPlayers = SelectRemembered(m_pPlayers, BTN_PLAYERL_VAL, saved.playerLimit);
    m_pAimAssist->On(saved.aimAssist > 0);
    if (mp == nullptr)
        return;
    mp->m_timeLimit = timeLimit;
    mp->m_scoreLimit = scoreLimit;
    mp->m_maxPlayers = maxPlayers;
    // The remembered number goes in as it is; GotFocus afterwards replaces it with 0 or 1 from the
    // switch position.
    mp->m_aimAssist = saved.aimAssist;
    // In game type 1 neither the friendly-fire switch nor the match's value is touched here.
    if (mp->m_gameType != 1)
    {
        m_pFriendlyFire->On(saved.friendlyFire > 0);
        mp->m_friendlyFire = saved.friendlyFire != 0;
    }
    // This must follow the assignment from the table, which it overrides: a remembered 8 becomes 2
    // in the match. The remembered player limit is not changed, so it applies again to a match
    // that is not Bluetooth.
    if (mp->IsBluetooth())
        mp->m_maxPlayers = 2;
}

void MpCreateAdvancedMenu::StepSelector(int eventId)
{
    // An id that is neither the time nor the score event selects the players selector; HandleEvent
    // passes no others than these three.
    FlashMultiTextButton* selector = eventId == kEventTimeLimit    ? m_pTimeLimit
                                     : eventId == kEventScoreLimit ? m_pScoreLimit
                                                                   : m_pPlayers;
    // The selector moves first, so the index read next belongs to the new entry. Moving from entry
    // 1 to entry 2 of the time selector changes the limit from 10 to 15 minutes.
    selector->GoForward();
    const int index = selector->GetContentIndex();
    MpManager* mp = MpManager::Singleton;
    IShopServices& saved = SavedState();
    IShopServices::SCreateGameChoices choices = saved.GetCreateGameChoices();
    if (eventId == kEventTimeLimit)
    {
        // An index outside the table leaves both the match and the remembered choices as they
        // were, although the selector has already moved.
        if (!InTable(BTN_TIME_LIMIT_VAL, index))
            return;
        choices.timeLimit = BTN_TIME_LIMIT_VAL[index];
        if (mp != nullptr)
            mp->m_timeLimit = choices.timeLimit;
    }
    else if (eventId == kEventScoreLimit)
    {
        if (!InTable(BTN_SCORE_LIMIT_VAL, index))
            return;
        choices.scoreLimit = BTN_SCORE_LIMIT_VAL[index];
        if (mp != nullptr)
            mp->m_scoreLimit = choices.scoreLimit;
    }
    else
    {
        if (!InTable(BTN_PLAYERL_VAL, index))
            return;
        choices.playerLimit = BTN_PLAYERL_VAL[index];
        if (mp != nullptr)
            mp->m_maxPlayers = choices.playerLimit;
    }
    saved.SetCreateGameChoices(choices);
}

void MpCreateAdvancedMenu::FlipSwitch(int eventId)
{
    // Only the two switch events lead here, so an id other than friendly fire means aim assist.
    FlashSwitchButtonCopSt* widget = eventId == kEventFriendlyFire ? m_pFriendlyFire : m_pAimAssist;
    // The widget flips its own position when its release animation ends; the value leads it.
    const int value = widget->IsOn() ? 0 : 1;
    MpManager* mp = MpManager::Singleton;
    IShopServices& saved = SavedState();
    IShopServices::SCreateGameChoices choices = saved.GetCreateGameChoices();
    if (eventId == kEventFriendlyFire)
    {
        choices.friendlyFire = value;
        if (mp != nullptr)
            mp->m_friendlyFire = value != 0;
    }
    else
    {
        choices.aimAssist = value;
        if (mp != nullptr)
            mp->m_aimAssist = value;
    }
    saved.SetCreateGameChoices(choices);
    // The text is given the new value rather than the widget's position, which still is the old
    // one. A switch that is on yields value 0, so its text is set for off at once.
    widget->SetSwitcherText(value != 0);
    PlayMenuSound("sfx_menu_confirm");
}

void MpCreateAdvancedMenu::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case kEventBack:
    case kEventDeviceBack:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu(false);
        return;
    case kEventTimeLimit:
    case kEventScoreLimit:
    case kEventPlayers:
        PlayMenuSound("sfx_menu_confirm");
        StepSelector(event.m_eventId);
        return;
    case kEventFriendlyFire:
    case kEventAimAssist:
        FlipSwitch(event.m_eventId);
        return;
    default:
        return;
    }
}

} // namespace Menus
