/*
 * Drives the menu of a multiplayer match, both while it runs and after it ends. GotFocus sets the
 * scoreboard to the current game type, fills it and takes over the events; HandleEvent opens other
 * screens, resumes or leaves. Update watches the end-of-match state and, on first seeing it, sets
 * m_bMatchOver and cuts down the usable buttons. That flag steers LeaveMatch: ask first while the
 * match runs, or end communication and go to the summary once it is over. The online countdown
 * reaches the same summary without a press.
 */
#include "game/ui/ingame/MpInGameMenu.h"

#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/ingame/SummaryKind.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashDeathMatchTable.h"

#include <iterator>

namespace
{

constexpr int kEventOptions = 24;
constexpr int kEventMainMenu = 65;
constexpr int kEventShop = 70;
constexpr int kEventArmory = 213;
constexpr int kEventInvite = 214;
constexpr int kEventScoreTable = 216;
constexpr int kEventResume = 217;
constexpr int kEventDeviceBack = 442;
constexpr int kEventDeviceMenu = 443;

// These numbers are handed to SetConfirmActionType, so they have to match the kinds the dialog
// knows.
constexpr int kConfirmQuit = 3;
constexpr int kConfirmLevelsGained = 18;
/// Level statistic of the experience gained in the match.
constexpr int kStatExperience = 4;

struct SMenuButton
{
    const char* clip;
    int eventId;
    const char* labelClip;
    int labelId;
    bool letterSpacing;
};

// The order matters: the constructor adds the widgets row by row, and m_iInviteButtonIndex is 1,
// the place of the invite row. A row inserted above it would make GotFocus set the state of the
// wrong button.
const SMenuButton kButtons[] = {
    {"btn_resume", kEventResume, "txt_resume", 774, true},
    {"btn_invitefriends", kEventInvite, "txt_invitefriends", 458, true},
    {"btn_armory", kEventArmory, "txt_armory", 777, false},
    {"btn_options", kEventOptions, "txt_options", 778, false},
    {"btn_shop", kEventShop, "txt_shop", 902, true},
    {"btn_maimmenu_igm", kEventMainMenu, "txt_mainmenu_igm", 1334, true},
};

// Gives an empty string instead of null when no string table is available.
const char* Text(int id)
{
    const CStrings* strings = UI_GetCurrentStrings();
    return strings != nullptr ? strings->GetString(id) : "";
}

bool IsOnlineMatch()
{
    return MpManager::Singleton != nullptr && MpManager::Singleton->IsOnline();
}

void ConfirmSound()
{
    Menus::PlayMenuSound("sfx_menu_confirm");
}

// The dialog is fetched only after the push and may be null, so callers test the result. Just the
// kind is set here; the caller still has to add any details and call ShowConfirmText.
Menus::ConfrimForActionMenuState* PushConfirmation(int kind)
{
    FlashManager* manager = FlashManager::GetInstance();
    manager->PushMenu("ConfrimForActionMenuState", false);
    Menus::ConfrimForActionMenuState* dialog = manager->ConfrimForActionMenu();
    if (dialog != nullptr)
        dialog->SetConfirmActionType(kind);
    return dialog;
}

} // namespace

namespace Menus
{

MpInGameMenu::MpInGameMenu() : MenuState("MpInGameMenu"), m_addFriendText("txt_addfriend_textbox", false)
{
    m_widgetIds.push_back(7);
    m_widgetIds.push_back(20);
    for (const SMenuButton& b : kButtons)
        m_widgets.push_back(
            new FlashButton(b.clip, b.eventId, b.labelClip, b.labelId, b.letterSpacing, false));
    // Added after the buttons, which keeps each button's position in the list equal to its row in
    // kButtons.
    m_pScoreTable = new FlashDeathMatchTable("tdm", kEventScoreTable, 12, false);
    m_widgets.push_back(m_pScoreTable);
}

MpInGameMenu::~MpInGameMenu() = default;

int MpInGameMenu::Notify(const MenuWidget* /*widget*/, int /*code*/)
{
    return 1;
}

void MpInGameMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetIGM", true, false);
    manager->SetVisible("mc_objectivesbg", false, false);
    manager->SetVisible("mc_tdm", true, false);
    manager->SetVisible("btn_resume", true, false);
    manager->SetVisible("btn_shop", true, false);
    manager->SetVisible("btn_options", true, false);

    const MpManager* mp = MpManager::Singleton;
    const bool online = IsOnlineMatch();
    // Inviting is disabled for Bluetooth and Wi-Fi matches. With no manager this is false, and the
    // button gets its normal state.
    const bool local = mp != nullptr && (mp->IsBluetooth() || mp->IsWiFi());
    auto invite = std::next(m_widgets.begin(), m_iInviteButtonIndex);
    (*invite)->SetState(local ? FlashEventableObject::STATE_DISABLED : FlashEventableObject::STATE_NORMAL);

    // A missing manager counts as type 0. The mode is set again only when it is unset or has
    // changed; the titles and rows are refilled on each focus either way.
    const int gameType = mp != nullptr ? mp->m_gameType : 0;
    if (!m_pScoreTable->IsModeSet() || m_pScoreTable->GetMode() != gameType)
        m_pScoreTable->SetMode(gameType);
    const int language = GetGameLanguage();
    if (language == ELANG_JP || language == ELANG_KR)
        m_pScoreTable->SetScaleRatio(0.8f);
    m_pScoreTable->SetTableTitleFields();
    m_pScoreTable->FillInTableRows();

    manager->SetVisible("btn_restart", false, false);
    manager->SetVisible("btn_igmback", false, false);
    manager->SetVisible("btn_score", false, false);
    // Cleared on each focus because the button states start afresh. If the menu comes back after
    // the match has ended, the next Update finds the flag false and applies the end mode again.
    m_bMatchOver = false;

    FlashEventManager* events = manager->GetEvManager();
    if (events != nullptr)
    {
        events->SetHandler(this);
        events->SetMenuBehavior(FlashEventManager::BEHAVIOR_MENU);
        // Offline the table is taken out of the event manager, so it is there to be read and its
        // rows are not picked by touch.
        if (!online)
            events->Remove(m_pScoreTable);
    }
    if (online)
    {
        m_addFriendText.SetText(Text(1336), true);
        m_addFriendText.SetVisible(true);
    }
    else
        m_addFriendText.SetVisible(false);
}

void MpInGameMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = FlashManager::GetInstance();
    for (const char* clip : {"widgetIGM", "mc_objectivesbg", "mc_tdm", "btn_resume", "btn_shop",
                             "btn_options", "btn_maimmenu_igm"})
        manager->SetVisible(clip, false, false);
    if (FlashEventManager* events = manager->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
    if (Menus::HudState* hud = manager->GetHud())
    {
        if (WeaponSwitcher* switcher = hud->GetWeaponSwitcher())
            switcher->UpdateInstantly();
    }
}

void MpInGameMenu::HandleEvent(const SEventInfo& event)
{
    int inputLockMs = 0;
    if (UI_GetEndOfMatchState(nullptr, &inputLockMs))
    {
        // After the match's end nothing passes while the lock runs: with 500 ms left, even back is
        // ignored. At 0, back, main menu and the scoreboard get through, and the other events are
        // still dropped.
        if (inputLockMs > 0)
            return;
        if (event.m_eventId != kEventDeviceBack && event.m_eventId != kEventMainMenu &&
            event.m_eventId != kEventScoreTable)
            return;
    }
    // Handled ahead of the phase filter below because the scoreboard needs two phases: phase 0
    // passes false to DetectSelection and phase 2 passes true.
    if (event.m_eventId == kEventScoreTable)
    {
        if (event.m_phase == 0)
            m_pScoreTable->DetectSelection(event.m_x, event.m_y, false);
        else if (event.m_phase == 2)
            m_pScoreTable->DetectSelection(event.m_x, event.m_y, true);
        return;
    }
    if (event.m_phase != 2)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case kEventOptions:
        ConfirmSound();
        manager->PushMenu("IgmOptions", false);
        break;
    case kEventShop:
        ConfirmSound();
        manager->PushMenu("IgmShopMenu", false);
        break;
    case kEventArmory:
        ConfirmSound();
        manager->PushMenu("IGMWeaponSelectMenu", false);
        break;
    case kEventInvite:
        ConfirmSound();
        manager->PushMenu("OnlineInviteFriendsMenu", false);
        break;
    case kEventMainMenu:
    case kEventDeviceBack:
        LeaveMatch();
        ConfirmSound();
        break;
    case kEventResume:
    case kEventDeviceMenu:
        if (IShopServices* shop = IShopServices::Get())
            shop->SetResumeFlag();
        if (MpManager::Singleton != nullptr)
            MpManager::Singleton->MP_ResumeMusic();
        if (IShopServices* shop = IShopServices::Get())
            shop->SaveSettings();
        UI_PopGameState();
        break;
    default:
        break;
    }
}

void MpInGameMenu::LeaveMatch()
{
    MpManager* mp = MpManager::Singleton;
    if (!m_bMatchOver)
    {
        // This only asks. Communication stays up and no summary is recorded while the question is
        // open.
        if (ConfrimForActionMenuState* dialog = PushConfirmation(kConfirmQuit))
            dialog->ShowConfirmText();
        return;
    }
    // The online flag and the map are read before MP_EndCommunication, since ending the session
    // may change what the manager reports. The summary is then recorded from these copies, ahead
    // of the push.
    const bool online = IsOnlineMatch();
    const int map = mp != nullptr ? mp->m_map : -1;
    if (mp != nullptr)
        mp->MP_EndCommunication();
    MakeMultiplayerSummary(map, online);
    FlashManager::GetInstance()->PushMenu("IgmSummaryScreen", false);

    const MpPlayer* local = mp != nullptr ? mp->GetLocalMpPlayer() : nullptr;
    const int total = local != nullptr ? local->m_experience : 0;
    IShopServices* shop = IShopServices::Get();
    const int gained = shop != nullptr ? shop->GetLevelStatistic(kStatExperience) : 0;
    const int newLevel = MpManager::MP_GetPlayerLevel(total);
    // The total already includes this match's gain, so the difference is what the player had
    // before it. With a total of 1200 and a gain of 300, the levels for 1200 and 900 are compared.
    const int oldLevel = MpManager::MP_GetPlayerLevel(total - gained);
    // The dialog is pushed over the summary and names the first and last level gained: going from
    // 4 to 6 passes 5 and 6. With no level gained both values are equal and the test fails.
    if (newLevel >= oldLevel + 1)
    {
        if (ConfrimForActionMenuState* dialog = PushConfirmation(kConfirmLevelsGained))
        {
            dialog->LevelsGained(oldLevel + 1, newLevel, online);
            dialog->ShowConfirmText();
        }
    }
}

void MpInGameMenu::Update()
{
    MenuState::Update();
    m_pScoreTable->UpdateTimeLeft();
    int countdownMs = 0;
    if (!UI_GetEndOfMatchState(&countdownMs, nullptr))
        return;
    const bool online = IsOnlineMatch();
    // The switch runs once per focus, while the countdown further down is tested on every call.
    if (!m_bMatchOver)
    {
        m_bMatchOver = true;
        for (FlashEventableObject* widget : m_widgets)
        {
            // Hidden widgets are skipped because either state set below would replace their hidden
            // one.
            if (widget->GetState() == FlashEventableObject::STATE_HIDDEN)
                continue;
            // Offline no countdown leads to the summary, so the main-menu button must stay usable.
            // Online the countdown leaves by itself and each visible widget is disabled.
            const bool keep = !online && widget->GetEventId() == kEventMainMenu;
            widget->SetState(keep ? FlashEventableObject::STATE_NORMAL
                                  : FlashEventableObject::STATE_DISABLED);
        }
        if (online)
        {
            m_addFriendText.SetVisible(false);
            FlashManager* manager = FlashManager::GetInstance();
            manager->SetText("txt_syncing_please_wait", Text(1350), false);
            manager->SetVisible("txt_syncing_please_wait", true, false);
        }
    }
    // Communication is ended in both cases, but only an online match moves on to the summary here;
    // offline the player goes there through LeaveMatch.
    if (countdownMs < 1)
    {
        MpManager* mp = MpManager::Singleton;
        const int map = mp != nullptr ? mp->m_map : -1;
        if (mp != nullptr)
            mp->MP_EndCommunication();
        if (online)
        {
            MakeMultiplayerSummary(map, true);
            FlashManager::GetInstance()->PushMenu("IgmSummaryScreen", false);
        }
    }
}

} // namespace Menus
