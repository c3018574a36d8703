/*
 * Runs the sign-in as a state machine that is polled from Update. GotFocus puts the step at 1, and
 * each later frame UpdateInternalState reads the state and error fields of the service client, the
 * lobby client or the leaderboard, which are reached through ZentraManager::Singleton. Depending
 * on what it finds it waits, starts the next request and moves the step on, or opens a
 * confirmation dialog. ConnectToLobby and RequestAvatar start the requests that the following
 * steps wait for, so they must run before the step number changes hands. An avatar request that
 * fails does not stop the sign-in, while a failed login, lobby connection or ranking does.
 */
#include "game/mp/screens/OnlineLoggingInScrn.h"

#include "engine/core/IDevice.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "extern/Zentra/src/Online/User/ZentraUser.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/CQVLive.h"
#include "game/mp/CServerConfig.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

#include <cstring>

namespace
{
const int kLoggingInWidget = 25;
const int kBackEvent = 227;
const int kDeviceBackEvent = 442;
const int kLoggingInString = 1048;
// These values are shared with the login form through UI_GetOnlineMode and must agree with the
// ones there: 2 is an open request, 3 a request that waits for credentials.
const int kGoOnlineNone = 0;
const int kGoOnlineRequested = 2;
const int kGoOnlineWaiting = 3;

const int kKindVersionRefused = 13;
const int kKindFailed = 15;
const int kKindAccountError = 16;
const int kKindUnknownUser = 17;
const int kKindWrongPassword = 18;

// Account errors of the login reply.
const int kErrorAccount = 27;
const int kErrorWrongPassword = 49;
const int kErrorUnknownUser = 67;

// The user component's avatar requests: the avatar's information, then its download.
const int kAvatarInfoRequest = 70;
const int kAvatarDownloadRequest = 101;

/// Whether the avatar request `request` ended without its answer: refused, timed out, or lost to
/// a network error. Errors of other requests (the login's keep-alive) leave the avatar to come.
bool AvatarRequestFailed(const CQVLive& live, int request)
{
    // A funcID of -1 counts against whichever request is waiting. While the information (70) is
    // awaited, an error with funcID 70 or -1 gives true, and one with funcID 101 gives false.
    return live.m_errorID != 0 && (live.m_funcID == request || live.m_funcID == -1);
}

void ShowConfirm(int kind)
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->PushMenu("MainMenuConfirm", false);
    // The dialog can be looked up only after its menu is pushed, and the lookup may give null. The
    // kind is set before the text is shown.
    if (Menus::MainMenuConfirm* confirm = flash->ConfirmForActionMainMenu())
    {
        confirm->SetConfirmActionType(kind);
        confirm->ShowConfirmText();
    }
}

/// An open go-online request falls back to waiting for the credentials.
void RequestCredentialsAgain()
{
    // Only an open request changes, 2 to 3; a plain login in mode 0 stays as it is. In mode 3 the
    // login form no longer submits on focus for the request, and its Login turns 3 back into 2
    // once both credentials are typed.
    if (UI_GetOnlineMode() == kGoOnlineRequested)
        UI_SetOnlineMode(kGoOnlineWaiting);
}
} // namespace

namespace Menus
{
OnlineLoggingInScrn::OnlineLoggingInScrn() : MenuState("OnlineLoggingInScrn")
{
    m_widgetIds.push_back(kLoggingInWidget);
    m_widgets.push_back(new FlashButton("btn_back", kBackEvent, "txt_back", 764, false, false));
}

void OnlineLoggingInScrn::GotFocus()
{
    MenuState::GotFocus();
    SetMenuText("txt_loggingin", kLoggingInString, false);
    FlashManager* flash = FlashManager::GetInstance();
    flash->SetVisible("txt_loggingin", true, false);
    if (FlashEventManager* events = flash->GetEvManager())
        events->SetHandler(this);
    // Every focus starts the sign-in from the beginning, whatever step an earlier one reached.
    m_step = 1;
    m_lastError = -1;
    ZentraManager* online = ZentraManager::Singleton;
    // An old configuration error is forgotten, except the version refusal: step 1 still needs it
    // to choose kind 13 instead of 15.
    if (online && online->m_serverConfig &&
        online->m_serverConfig->m_errorID != CServerConfig::kErrorVersionTooOld)
        online->m_serverConfig->m_errorID = 0;
}

void OnlineLoggingInScrn::LostFocus()
{
    MenuState::LostFocus();
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        // GotFocus made this screen the event handler, so the handler is cleared here to keep
        // events from reaching a screen that has lost focus.
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void OnlineLoggingInScrn::HandleEvent(const SEventInfo& event)
{
    // Only phase 2 of the on-screen or the device back event cancels the sign-in.
    if (event.m_phase != 2 || (event.m_eventId != kBackEvent && event.m_eventId != kDeviceBackEvent))
        return;
    UI_SetOnlineMode(kGoOnlineNone);
    if (ZentraManager* online = ZentraManager::Singleton)
    {
        if (online->IsAvailable() && online->m_live)
            online->m_live->IsHandleEventBack(true);
        // Both pointers may still be null when the player backs out before step 3, and deleting
        // null does nothing. They are reset because step 3 tests m_lobby and ConnectToLobby
        // deletes both again on the next attempt.
        delete online->m_online;
        online->m_online = nullptr;
        delete online->m_lobby;
        online->m_lobby = nullptr;
    }
    PlayMenuSound("sfx_menu_back");
    FlashManager::GetInstance()->PopMenu(false);
}

void OnlineLoggingInScrn::Update()
{
    MenuState::Update();
    UpdateInternalState();
}

void OnlineLoggingInScrn::UpdateInternalState()
{
    // The client and the leaderboard are fetched anew on each call, and the steps that need one
    // wait while it is null.
    ZentraManager* online = ZentraManager::Singleton;
    if (!online)
        return;
    CQVLive* live = online->m_live;
    ZentraLeaderBoard* board = online->GetLeaderBoard();
    switch (m_step)
    {
    case 1:
        if (online->IsAvailable() && live)
        {
            // The credentials and the LIVE_LOGIN state are in place before the login is triggered.
            // Step 2 relies on that state to tell the account login's success from the lobby
            // server's.
            live->SetUserName(online->m_userName);
            live->SetPassword(online->m_password);
            live->SetOnlineState(CQVLive::LIVE_LOGIN, CQVLive::LIVE_NONE);
            live->IsHandleEventLogin();
            m_step = 2;
        }
        else if (online->m_serverConfig && online->m_serverConfig->m_state == CServerConfig::STATE_PENDING)
        {
            // The configuration is still on its way.
        }
        else
        {
            // Reached when the client cannot be used and no configuration is pending. With no
            // configuration object at all, refused is false and the general kind 15 is shown.
            const bool refused = online->m_serverConfig &&
                                 online->m_serverConfig->m_errorID == CServerConfig::kErrorVersionTooOld;
            ShowConfirm(refused ? kKindVersionRefused : kKindFailed);
        }
        break;
    case 2:
    {
        if (!live)
            break;
        const int error = live->m_errorID;
        m_lastError = error;
        // -1 means that there is no result yet, so the step is tried again next frame. 0 goes on
        // to the success checks below, and any other code ends in a dialog with the step left at
        // 2.
        if (error == -1)
            break;
        if (error == kErrorAccount)
        {
            ShowConfirm(kKindAccountError);
        }
        else if (error == kErrorWrongPassword)
        {
            RequestCredentialsAgain();
            // Writing the terminator first empties the string. A wrong password leaves the user
            // name in place, while an unknown user clears both.
            online->m_password[0] = '\0';
            ShowConfirm(kKindWrongPassword);
        }
        else if (error == kErrorUnknownUser)
        {
            RequestCredentialsAgain();
            online->m_userName[0] = '\0';
            online->m_password[0] = '\0';
            ShowConfirm(kKindUnknownUser);
        }
        else if (error != 0)
        {
            ShowConfirm(kKindFailed);
        }
        else if (live->m_subState == CQVLive::SUB_SUCCEEDED && live->m_state == CQVLive::LIVE_LOGIN)
        {
            // The profile is saved only once the account login has succeeded, so this screen does
            // not store rejected credentials. The step stays at 2, because the same step also
            // waits for the lobby server. StartLobbyConnect has to take the client out of the
            // succeeded LIVE_LOGIN state, or this branch would run again next frame.
            online->SaveProfile();
            live->StartLobbyConnect();
        }
        else if (live->m_subState == CQVLive::SUB_SUCCEEDED && live->m_state == CQVLive::LIVE_LOBBY_SERVER)
        {
            // By now the client holds the friend list and lobby server that the lobby client is
            // built from.
            ConnectToLobby();
            m_step = 3;
        }
        break;
    }
    case 3:
        if (!online->m_lobby)
            break;
        // Any substate other than done or failed leaves the step waiting.
        if (online->m_lobby->m_OnlineSubState == ONLINE_SUB_DONE)
        {
            if (board)
                board->SendGetRankingTop(0, 0, 0);
            m_step = 4;
        }
        else if (online->m_lobby->m_OnlineSubState == ONLINE_SUB_FAILED)
        {
            ShowConfirm(kKindFailed);
        }
        break;
    case 4:
        if (!board)
            break;
        if (board->getLeaderboardState() == ZentraLeaderBoard::STATE_OWN_RANKING_DONE)
        {
            // A true result from SyncProgress leads to step 5, which waits for the leaderboard to
            // finish. False, or no MpManager, skips that step and asks for the avatar at once.
            if (MpManager::Singleton && MpManager::Singleton->SyncProgress())
            {
                m_step = 5;
            }
            else
            {
                RequestAvatar();
                m_step = 6;
            }
        }
        else if (board->getLeaderboardState() == ZentraLeaderBoard::STATE_FAILED)
        {
            ShowConfirm(kKindFailed);
        }
        break;
    case 5:
        if (!board)
            break;
        // Either of the two finished states completes the step.
        if (board->getLeaderboardState() == ZentraLeaderBoard::STATE_PROGRESS_DONE ||
            board->getLeaderboardState() == ZentraLeaderBoard::STATE_SCORE_DONE)
        {
            RequestAvatar();
            m_step = 6;
        }
        else if (board->getLeaderboardState() == ZentraLeaderBoard::STATE_FAILED)
        {
            ShowConfirm(kKindFailed);
        }
        break;
    case 6:
        if (!live)
            break;
        if (live->m_state == CQVLive::LIVE_AVATAR_INFO_RECEIVED)
        {
            // The avatar was asked for by the player's name, so its reply is one about a named
            // user and its key is kept as that user's.
            live->m_user->sendDownloadUserAvatar(live->m_user->m_otherUserAvatarKey.c_str());
            // The state moves on together with the step, so step 7 waits for
            // LIVE_AVATAR_DOWNLOADED from a fresh request state.
            live->SetOnlineState(CQVLive::LIVE_AVATAR_DOWNLOAD_REQUESTED, CQVLive::LIVE_NONE);
            m_step = 7;
        }
        else if (AvatarRequestFailed(*live, kAvatarInfoRequest))
        {
            // A player without an avatar (or whose avatar could not be asked for) still signs in.
            Finish();
        }
        break;
    case 7:
        if (!live)
            break;
        if (live->m_state == CQVLive::LIVE_AVATAR_DOWNLOADED)
        {
            // ApplyAvatar may give up early on missing or undecodable data; the sign-in finishes
            // all the same.
            ApplyAvatar();
            Finish();
        }
        else if (AvatarRequestFailed(*live, kAvatarDownloadRequest))
        {
            Finish();
        }
        break;
    default:
        break;
    }
}

// Expects the manager and its client to exist, which step 2 has checked. Objects left from an
// earlier sign-in are deleted before their replacements are made, and the connecting state is set
// before the connection is triggered.
void OnlineLoggingInScrn::ConnectToLobby()
{
    ZentraManager* online = ZentraManager::Singleton;
    CQVLive* live = online->m_live;
    delete online->m_online;
    online->m_online = new COnline(live->m_uid, static_cast<unsigned int>(live->m_pxi));
    delete online->m_lobby;
    online->m_lobby = new CLobbySkin(live->m_friendList, live->m_lobbyServer, live->m_uid, live->m_pxi,
                                     live->m_userNumber, kLobbyVersion);
    online->m_lobby->SetOnlineState(LOBBY_CONNECTING, LOBBY_OFFLINE);
    online->m_lobby->IsHandleEventConnect();
}

void OnlineLoggingInScrn::RequestAvatar()
{
    CQVLive* live = ZentraManager::Singleton ? ZentraManager::Singleton->m_live : nullptr;
    if (!live)
        return;
    live->m_user->sendGetUserAvatar(live->m_userName, false);
    // Step 6 waits for this state to become LIVE_AVATAR_INFO_RECEIVED.
    live->SetOnlineState(CQVLive::LIVE_AVATAR_INFO_REQUESTED, CQVLive::LIVE_NONE);
}

// Works in two parts: the movie's "avatar" is pointed at "avatar.tga", then the downloaded text is
// decoded in memory into a texture for the leaderboard. Leaving during the second part keeps the
// result of the first.
void OnlineLoggingInScrn::ApplyAvatar()
{
    vitrel::IDevice* device = UI_GetDevice();
    vitrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver || !driver->getTextureManager())
    {
        vitrel::os::Printer::log("OnlineLoggingInScrn: no video driver for the avatar", vitrel::ELL_WARNING);
        return;
    }
    FlashManager* flash = FlashManager::GetInstance();
    flash->SubstituteTexture("avatar", driver->getTextureManager()->getTexture("avatar.tga"));
    driver->removeUnused();

    CQVLive* live = ZentraManager::Singleton->m_live;
    ZentraLeaderBoard* board = ZentraManager::Singleton->GetLeaderBoard();
    const char* data = live->m_user->getUserAvatarData();
    const int length = data ? static_cast<int>(std::strlen(data)) : 0;
    // Null data counts as length 0. Two characters are the least that leave something to decode
    // after the first is skipped: a length of 101 decodes 100 characters.
    if (length < 2 || !board || !device->getFileSystem())
        return;
    unsigned char* bytes = nullptr;
    int size = 0;
    // The data's first character is not part of the Base64 text.
    ZentraLeaderBoard::Base64_decode(data + 1, length - 1, bytes, size);
    if (!bytes || size <= 0)
    {
        delete[] bytes;
        vitrel::os::Printer::log("OnlineLoggingInScrn: the avatar data is not Base64", vitrel::ELL_WARNING);
        return;
    }
    // This function keeps ownership of bytes. The buffer must outlive the file that reads from it,
    // so it is freed only after the file has been dropped.
    vitrel::io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(bytes, size, "avatar", false);
    if (file)
    {
        boost::intrusive_ptr<vitrel::video::ITexture> texture =
            driver->getTextureManager()->getTexture(file, "avatar", false);
        if (texture)
            board->setCurrentPlayerLeaderboardAvatar(texture);
        file->drop();
    }
    delete[] bytes;
}

// Pops before pushing, so the game menu takes this screen's place instead of lying on top of it.
// An open go-online request is fulfilled here and goes from 2 back to 0.
void OnlineLoggingInScrn::Finish()
{
    FlashManager* flash = FlashManager::GetInstance();
    flash->PopMenu(false);
    flash->PushMenu("OnlineGameMenu", false);
    if (UI_GetOnlineMode() == kGoOnlineRequested)
        UI_SetOnlineMode(kGoOnlineNone);
}
} // namespace Menus
