/*
 * Asks the player to confirm an in-game action, or shows a notice, and carries out the answer. The
 * stored kind decides which buttons appear, what the device back key means and what an answer
 * does. OpenConfirmation pushes the menu, sets item and kind and writes the text; button events
 * then reach HandleEvent, which turns them into an answer for DetermineAndDoPropperAction. That
 * method closes the dialog, restarts or leaves the level, or changes the kind so the same box
 * shows the result of a purchase. Usage entries are written before a restart or quit.
 */
#include "game/ui/ingame/ConfrimForActionMenuState.h"

#include "engine/os/Printer.h"
#include "game/combat/CArmorManager.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/mp/TrackingLog.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"

namespace
{
constexpr int kConfirmWidget = 2;

// The first three ids are given to the buttons in the constructor; the fourth comes from the
// device and is translated into yes or no.
constexpr int kEventYes = 218;
constexpr int kEventNo = 219;
constexpr int kEventOk = 220;
constexpr int kEventDeviceBack = 442;

// Usage-log event types and actions.
constexpr int kTrackSinglePlayer = 2612;
// The type goes in as the first argument of a log entry, the action as its last.
constexpr int kTrackMultiplayer = 2613;
constexpr int kTrackQuitSinglePlayer = 2614;
constexpr int kTrackRestartLevel = 2615;
constexpr int kTrackRestartCheckpoint = 2616;
constexpr int kTrackQuitMultiplayer = 2617;

// Bought with the shop item of this id, the weapon of this object id is handed over at once.
constexpr int kItemWithWeapon = 30;
constexpr int kItemWeaponObjectId = 9121;

constexpr int kStopSoundsFadeMs = 100;

using Dialog = Menus::ConfrimForActionMenuState;

// This list must agree with DetermineAndDoPropperAction: a kind listed here shows no yes or no
// button, so its case has to accept ANSWER_OK. A new notice kind left out would get the yes and no
// buttons.
bool isOkOnly(int kind)
{
    switch (kind)
    {
    case Dialog::KIND_PURCHASE_DONE:
    case Dialog::KIND_PURCHASE_FAILED:
    case Dialog::KIND_NOT_ENOUGH_MONEY:
    case Dialog::KIND_SKILL_REQUIRED:
    case Dialog::KIND_LEVELS_GAINED:
    case Dialog::KIND_INVITATION_SENT:
    case Dialog::KIND_CONNECTION_LOST:
    case Dialog::KIND_LOGGED_IN_ELSEWHERE:
    case Dialog::KIND_LOCAL_CONNECTION_LOST:
    case Dialog::KIND_HOST_ENDED_GAME:
        return true;
    default:
        return false;
    }
}

CArmorManager* playerArmor()
{
    IShopServices* saved = IShopServices::Get();
    return saved ? saved->GetArmorManager() : nullptr;
}

void stopAllSounds()
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->StopAllSounds(kStopSoundsFadeMs);
}

// Entries of the level statistics that the usage entries carry.
constexpr int kStatKills = 0;
constexpr int kStatMoney = 7;

int levelStatistic(int index)
{
    IShopServices* saved = IShopServices::Get();
    return saved ? saved->GetLevelStatistic(index) : 0;
}

int leaderboardExperience()
{
    ZentraLeaderBoard* board =
        ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
    return board ? board->getCurrentPlayerLeaderboardXP() : 0;
}

/// The local player's multiplayer level for usage entries: of the online leaderboard's experience
/// when the match transport is online, else of the multiplayer profile's.
int playerMultiplayerLevel()
{
    MpManager* mp = MpManager::Singleton;
    IShopServices* saved = IShopServices::Get();
    int experience = saved ? saved->GetMpProfileExperience() : 0;
    // Online, the leaderboard's value replaces the profile's even when there is no leaderboard,
    // and the level is then worked out from 0 experience.
    if (mp && mp->IsOnline())
        experience = leaderboardExperience();
    return MpManager::MP_GetPlayerLevel(experience);
}

/// Leaves the running match's online side: the statistics recorded once, the lobby told to leave
/// the room.
void leaveMatch(MpManager& mp)
{
    // The flag keeps a match whose statistics were already recorded from being counted again. This
    // comes before the online test, so local matches are recorded too.
    if (!mp.m_bStatisticsRecorded)
        mp.MP_UpdatePlayerStatistics();
    if (!mp.IsOnline())
        return;
    CLobbySkin* lobby = ZentraManager::Singleton ? ZentraManager::Singleton->m_lobby : nullptr;
    if (!lobby)
        return;
    // The lobby's state is set before the leave-room handler runs.
    lobby->SetOnlineState(18, 3);
    lobby->IsHandleEventLeaveRoom();
}

/// A single-player usage entry of the level being left or restarted.
void trackSinglePlayer(int action)
{
    TrackingLog* log = TrackingLog::Singleton;
    if (!log)
        return;
    IShopServices* saved = IShopServices::Get();
    // Without saved data the level is logged as -1, the value also passed for fields this entry
    // does not fill, while kills and money fall back to 0.
    const int level = saved ? saved->GetCurrentLevel() : -1;
    const int kills = levelStatistic(kStatKills);
    const int money = levelStatistic(kStatMoney);
    // The arguments are told apart by position alone, so the -1 placeholders must keep their
    // number and order.
    log->AddEntry(kTrackSinglePlayer, level, -1, -1, kills, playerMultiplayerLevel(), -1, -1, -1, -1, -1,
                  money, action);
}

void trackMultiplayerQuit()
{
    TrackingLog* log = TrackingLog::Singleton;
    MpManager* mp = MpManager::Singleton;
    if (!log || !mp)
        return;
    const int kills = levelStatistic(kStatKills);
    const int money = levelStatistic(kStatMoney);
    const MpPlayer* local = mp->GetLocalMpPlayer();
    // The level comes from the experience held by the local match player, not from the profile or
    // leaderboard that playerMultiplayerLevel reads. Without a local player it is the level for 0
    // experience.
    const int level = MpManager::MP_GetPlayerLevel(local ? local->m_experience : 0);
    log->AddEntry(kTrackMultiplayer, -1, mp->m_map, mp->m_transportKind, kills, level, -1, -1, -1, -1, -1,
                  money, kTrackQuitMultiplayer);
}
} // namespace

namespace Menus
{

ConfrimForActionMenuState::ConfrimForActionMenuState()
    : MenuState("ConfrimForActionMenuState"), m_background("confirm_message_background", false)
{
    m_widgetIds.push_back(kConfirmWidget);
    m_btnYes = new FlashButton("btn_yes", kEventYes, "txt_yes", 138, false, false);
    m_btnNo = new FlashButton("btn_no", kEventNo, "txt_no", 139, false, false);
    m_btnOk = new FlashButton("btn_ok_igm", kEventOk, "txt_ok_igm", 85, false, false);
    // The list holds the same pointers as the members, and the members let SetConfirmActionType
    // show or hide each button by kind.
    m_widgets.push_back(m_btnYes);
    m_widgets.push_back(m_btnNo);
    m_widgets.push_back(m_btnOk);
}

void ConfrimForActionMenuState::SetConfirmActionType(int kind)
{
    m_confirmActionType = kind;
    // All three are hidden first because the kind can change while the box is open: a purchase
    // goes from yes and no to OK alone.
    m_btnYes->SetVisible(false);
    m_btnNo->SetVisible(false);
    m_btnOk->SetVisible(false);
    if (isOkOnly(kind))
    {
        m_btnOk->SetVisible(true);
    }
    else
    {
        m_btnYes->SetVisible(true);
        m_btnNo->SetVisible(true);
    }
}

void ConfrimForActionMenuState::LevelsGained(int first, int last, bool online)
{
    // The first level also serves as the counter that each OK moves on, so this range must be set
    // again for every use.
    m_firstLevel = first;
    m_lastLevel = last;
    m_online = online;
}

void ConfrimForActionMenuState::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("widgetIGM", true, false);
    // These menu buttons are taken off the screen while the confirmation is up.
    for (const char* clip : {"btn_igmback", "btn_maimmenu_igm", "btn_options", "btn_shop", "btn_resume"})
        ui->SetVisible(clip, false, false);
    m_background.SetVisible(true);
    ui->SetVisible("mc_objectivesbg", false, false);
    // The text is for the kind stored at this moment. OpenConfirmation sets the kind after pushing
    // the menu and therefore writes the text again.
    ShowConfirmText();
    // Makes this dialog the receiver of button events until LostFocus clears the handler.
    ui->GetEvManager()->SetHandler(this);
}

void ConfrimForActionMenuState::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* ui = FlashManager::GetInstance();
    for (const char* clip : {"widgetIGM", "widgetMeassagebox", "txt_message"})
        ui->SetVisible(clip, false, false);
    m_background.SetVisible(true);
    m_btnYes->SetVisible(false);
    m_btnNo->SetVisible(false);
    m_btnOk->SetVisible(false);
    FlashEventManager* events = ui->GetEvManager();
    // The registered objects go and the handler is cleared, so no later event is sent to a dialog
    // that has lost focus.
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void ConfrimForActionMenuState::HandleEvent(const SEventInfo& event)
{
    if (WaitAllButtonsReady(event))
        return;
    // Other phases of an event are dropped, so they do not count as answers of their own.
    if (event.m_phase != 2)
        return;
    int id = event.m_eventId;
    if (id == kEventDeviceBack)
    {
        const int kind = m_confirmActionType;
        // For restarts and purchases the back key declines. For other kinds it answers yes, which
        // closes the not-enough-money notice but is ignored by OK-only kinds such as
        // KIND_PURCHASE_DONE.
        id = kind == KIND_RESTART_LEVEL || kind == KIND_RESTART_CHECKPOINT || kind == KIND_BUY_ITEM
                 ? kEventNo
                 : kEventYes;
    }
    // An answer may end the in-game movie and this dialog with it: nothing of the dialog is touched
    // after it.
    switch (id)
    {
    case kEventYes:
        // The sound is chosen before the action because buying changes the stored kind to a
        // result, after which the test for KIND_BUY_ITEM would fail.
        PlayMenuSound(m_confirmActionType == KIND_BUY_ITEM ? "sfx_debrief_stat_confirm" : "sfx_menu_confirm");
        DetermineAndDoPropperAction(ANSWER_YES);
        break;
    case kEventNo:
        DetermineAndDoPropperAction(ANSWER_NO);
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        break;
    case kEventOk:
        DetermineAndDoPropperAction(ANSWER_OK);
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        break;
    default:
        break;
    }
}

void ConfrimForActionMenuState::CloseDialog()
{
    FlashManager::GetInstance()->PopMenu(false);
}

void ConfrimForActionMenuState::DetermineAndDoPropperAction(int answer)
{
    // Copied because the action can replace the stored kind or pop this dialog, while the restart
    // case still needs the value afterwards.
    const int kind = m_confirmActionType;
    switch (kind)
    {
    case KIND_RESTART_LEVEL:
    case KIND_RESTART_CHECKPOINT:
    {
        if (answer != ANSWER_YES)
        {
            CloseDialog();
            return;
        }
        FlashManager* ui = FlashManager::GetInstance();
        // The dialog, then the restart menu; the pause game state's release pops the pause menu.
        ui->PopMenu(false);
        ui->PopMenu(false);
        UI_PopGameState();
        stopAllSounds();
        // The entry reads the level's kills and money, so it is written before the restart begins
        // a new attempt.
        trackSinglePlayer(kind == KIND_RESTART_LEVEL ? kTrackRestartLevel : kTrackRestartCheckpoint);
        // The argument is true for a checkpoint restart and false for the whole level.
        if (CLevel* level = CLevel::GetLevel())
            level->RestartLevel(kind == KIND_RESTART_CHECKPOINT);
        else
            vitrel::os::Printer::log("Confirmation dialog: no level to restart", vitrel::ELL_ERROR);
        return;
    }
    case KIND_QUIT_TO_MAIN_MENU:
    {
        if (answer != ANSWER_YES)
        {
            CloseDialog();
            return;
        }
        MpManager* mp = MpManager::Singleton;
        if (mp && mp->IsMultiplayerGame())
        {
            // The order matters: the statistics, the lobby and the usage entry all use the running
            // match, so communication ends last.
            leaveMatch(*mp);
            trackMultiplayerQuit();
            mp->MP_EndCommunication();
        }
        else
        {
            trackSinglePlayer(kTrackQuitSinglePlayer);
        }
        CArmorManager* armor = playerArmor();
        // Armor that is still active is destroyed before the level is left.
        if (armor && armor->IsArmorActive())
            armor->DestroyArmor();
        stopAllSounds();
        LEVEL_QuitToMainMenu(false);
        return;
    }
    case KIND_BUY_ITEM:
    {
        if (answer != ANSWER_YES)
        {
            CloseDialog();
            return;
        }
        IShopServices* economy = IShopServices::Get();
        // Missing shop services count as a failed purchase, so the player still gets a notice.
        if (economy && economy->BuyItem(m_wantedItemId))
        {
            // The dialog stays open and becomes the result notice, with OK in place of yes and no;
            // the text is rewritten below once the kind is final.
            SetConfirmActionType(KIND_PURCHASE_DONE);
            if (m_wantedItemId == kItemWithWeapon)
            {
                CLevel* level = CLevel::GetLevel();
                CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr;
                // A failed hand-over is only logged: the item is already bought, so the notice
                // still reports success.
                if (!weapons || !weapons->PickUpWeapon(kItemWeaponObjectId, false))
                    vitrel::os::Printer::logf(
                        vitrel::ELL_WARNING,
                        "Confirmation dialog: weapon %d of item %d could not be handed over",
                        kItemWeaponObjectId, kItemWithWeapon);
            }
        }
        else
        {
            SetConfirmActionType(KIND_PURCHASE_FAILED);
        }
        ShowConfirmText();
        return;
    }
    case KIND_PURCHASE_DONE:
    case KIND_PURCHASE_FAILED:
    case KIND_SKILL_REQUIRED:
    case KIND_INVITATION_SENT:
        // Other answers leave the notice up, the yes that the back key sends included.
        if (answer == ANSWER_OK)
            CloseDialog();
        return;
    case KIND_NOT_ENOUGH_MONEY:
        // OK, or the device back key (which answers yes here), closes the notice.
        if (answer == ANSWER_OK || answer == ANSWER_YES)
            CloseDialog();
        return;
    case KIND_LEVELS_GAINED:
        if (answer != ANSWER_OK)
            return;
        // One OK per level: after LevelsGained(4, 6, …) the first OK moves on to 5, the second to
        // 6, and the third makes 7, which is past the last level and closes the box.
        ++m_firstLevel;
        if (m_firstLevel > m_lastLevel)
            CloseDialog();
        else
            ShowConfirmText();
        return;
    case KIND_CONNECTION_LOST:
    case KIND_LOGGED_IN_ELSEWHERE:
    case KIND_LOCAL_CONNECTION_LOST:
    case KIND_HOST_ENDED_GAME:
        if (answer != ANSWER_OK)
            return;
        // Communication is ended before the return to the main menu. Unlike a chosen quit, this
        // path writes no usage entry.
        if (MpManager::Singleton)
            MpManager::Singleton->MP_EndCommunication();
        LEVEL_QuitToMainMenu(false);
        return;
    default:
        // A kind without a row has no answer of its own; left up, nothing would close the box.
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "Confirmation dialog: kind %d has no answers; answer %d closes it", kind,
                                  answer);
        CloseDialog();
        return;
    }
}

void OpenConfirmation(int kind, int item)
{
    FlashManager* ui = FlashManager::GetInstance();
    // Pushed first, because the dialog is fetched from the manager afterwards and may still be
    // absent if the menu did not open.
    ui->PushMenu("ConfrimForActionMenuState", false);
    ConfrimForActionMenuState* dialog = ui->ConfrimForActionMenu();
    if (!dialog)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "Confirmation of kind %d: the in-game dialog is not open", kind);
        return;
    }
    // A negative item means none is given, and the dialog keeps the id it had.
    if (item >= 0)
        dialog->SetWantedItemId(item);
    // The item and kind are set before the text is written, so the text is made from the new
    // values and not from those of an earlier confirmation.
    dialog->SetConfirmActionType(kind);
    dialog->ShowConfirmText();
}

} // namespace Menus
